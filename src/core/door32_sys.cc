#include "core/door32_sys.h"

#include "core/run_failure.h"
#include "core/text.h"
#include "core/text_lines.h"

namespace callroll {
namespace {

// Decimal digits alone, blanks around them ignored; -1 for anything else.
int numberOnLine(std::string_view text) {
  return wholeNumber(trimTrailingBlanks(trimLeadingBlanks(text)));
}

Door32LineText named(Door32LineText::Line line, int handle = -1) {
  Door32LineText reading;
  reading.line = line;
  reading.handle = handle;
  return reading;
}

Door32LineText faulty(Door32LineText::Fault fault, std::string_view text = {}) {
  Door32LineText reading;
  reading.fault = fault;
  reading.faultyText = std::string(text);
  return reading;
}

}  // namespace

int door32CommType(std::string_view commTypeLine) { return numberOnLine(commTypeLine); }

Door32LineText readDoor32Line(std::string_view bytes) {
  using Fault = Door32LineText::Fault;
  TextLines lines(bytes);
  if (lines.atEnd()) return faulty(Fault::Empty);
  const std::string_view type = lines.next();
  const int commType = door32CommType(type);
  if (commType == 0) {
    return named(Door32LineText::Line::Board, lines.atEnd() ? -1 : numberOnLine(lines.next()));
  }
  if (commType != 1 && commType != 2) return faulty(Fault::CommType, type);
  if (lines.atEnd()) return faulty(Fault::NoHandle);
  const std::string_view handleText = lines.next();
  const int handle = numberOnLine(handleText);
  if (handle < 0) return faulty(Fault::Handle, handleText);
  return named(commType == 2 ? Door32LineText::Line::Socket : Door32LineText::Line::Device, handle);
}

int door32LineFailure(const Door32LineText& reading) {
  if (reading.line != Door32LineText::Line::None) return kOk;
  switch (reading.fault) {
    case Door32LineText::Fault::CommType:
      return kIllegalFunctionCall;
    case Door32LineText::Fault::Handle:
      return kBadFileName;
    case Door32LineText::Fault::None:
    case Door32LineText::Fault::Empty:
    case Door32LineText::Fault::NoHandle:
      break;
  }
  return kInputPastEndOfFile;
}

}  // namespace callroll
