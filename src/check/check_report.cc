#include "check/check_report.h"

#include <algorithm>

#include "core/run_failure.h"

namespace callroll {

void CheckReport::section(std::string_view title) {
  if (!text_.empty()) text_ += '\n';
  text_ += std::string(title) + '\n';
}

void CheckReport::item(std::string_view text) { text_ += "  " + std::string(text) + '\n'; }

void CheckReport::detail(std::string_view text) { text_ += "      " + std::string(text) + '\n'; }

void CheckReport::note(std::string_view text) { detail("NOTE: " + std::string(text)); }

void CheckReport::warn(std::string_view text) {
  ++warnings_;
  detail("WARNING: " + std::string(text));
}

void CheckReport::fail(std::string_view text) {
  failures_.emplace_back(text);
  detail("FAILS: " + std::string(text));
}

std::string CheckReport::finished() const {
  std::string verdict;
  if (!failures_.empty()) {
    verdict = "a run would fail: " + failures_.front();
    if (failures_.size() > 1) verdict += " (and " + std::to_string(failures_.size() - 1) + " more)";
  } else {
    verdict = "a run would succeed";
    if (!condition_.empty()) verdict += " " + condition_;
    verdict += warnings_ == 0 ? std::string(", with no warnings.")
                              : ", with " + std::to_string(warnings_) +
                                    (warnings_ == 1 ? " warning." : " warnings.");
  }
  return text_ + "\nVerdict: " + verdict + '\n';
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32) {
      out += '^';
      out += static_cast<char>(byte + 64);
    } else if (byte == 127) {
      out += "^?";
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string failureInWords(int number) {
  std::string_view words;
  switch (number) {
    case kIllegalFunctionCall:
      words = "it is not what a run can read";
      break;
    case kOverflow:
      words = "a number in it is too large";
      break;
    case kOutOfMemory:
      words = "memory ran out";
      break;
    case kFileNotFound:
      words = "there is no such file";
      break;
    case kDeviceIoError:
      words = "the device reported an error";
      break;
    case kDiskFull:
      words = "the disk is full";
      break;
    case kInputPastEndOfFile:
      words = "it ends before it should";
      break;
    case kBadFileName:
      words = "the name is not one a file can have";
      break;
    case kTooManyFiles:
      words = "too many files are open";
      break;
    case kPermissionDenied:
      words = "this user may not read it";
      break;
    case kPathFileAccessError:
      words = "it cannot be opened (a directory, or no permission)";
      break;
    case kPathNotFound:
      words = "its directory does not exist";
      break;
    default:
      words = failureMessage(number);
      break;
  }
  return std::string(words) + " (error " + std::to_string(number) + ")";
}

std::size_t questionMarksAdded(std::string_view typed, std::string_view converted) {
  const auto before = std::count(typed.begin(), typed.end(), '?');
  const auto after = std::count(converted.begin(), converted.end(), '?');
  return after > before ? static_cast<std::size_t>(after - before) : 0;
}

}  // namespace callroll
