// The telnet decoder over anything a caller's client can send on the
// board's socket. However the bytes are split between reads, the keys and
// the answers are the same; the only answers are refusals of options the
// door cannot have; and data sent through the door's own escaping comes
// back as it was.
//
// Input: the first byte picks where the rest is split in two; the rest is
// what arrives on the socket.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/telnet_codec.h"
#include "fuzz_check.h"

namespace callroll {
namespace {

using fuzz::check;

struct Decoded {
  std::string keys;
  std::string replies;
};

Decoded decodeSplit(std::string_view bytes, std::size_t at) {
  TelnetDecoder decoder;
  Decoded out;
  decoder.decode(bytes.substr(0, at), out.keys, out.replies);
  decoder.decode(bytes.substr(at), out.keys, out.replies);
  return out;
}

// IAC WONT or IAC DONT, each with an option other than BINARY, ECHO and
// SUPPRESS-GO-AHEAD.
bool onlyRefusals(std::string_view replies) {
  if (replies.size() % 3 != 0) return false;
  for (std::size_t at = 0; at < replies.size(); at += 3) {
    const auto verb = static_cast<unsigned char>(replies[at + 1]);
    const auto option = static_cast<unsigned char>(replies[at + 2]);
    if (static_cast<unsigned char>(replies[at]) != 255 || (verb != 252 && verb != 254) ||
        option == 0 || option == 1 || option == 3) {
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace callroll

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace callroll;
  if (size == 0) return 0;
  const std::string_view bytes = fuzz::bytesOf(data + 1, size - 1);
  const std::size_t at = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

  const Decoded whole = decodeSplit(bytes, bytes.size());
  const Decoded split = decodeSplit(bytes, at);
  check(whole.keys == split.keys && whole.replies == split.replies,
        "a split between reads changes nothing");
  check(whole.keys.size() <= bytes.size(), "no key is made up");
  check(onlyRefusals(whole.replies), "the door only refuses options it cannot have");

  // Data without CR (whose NUL or LF after it is the caller's Enter) comes
  // back from the door's own escaping unchanged, with nothing to answer.
  if (bytes.find('\r') == std::string_view::npos) {
    std::string escaped(2 * bytes.size(), '\0');
    escaped.resize(telnetEscape(bytes, escaped.data()));
    const Decoded echoed = decodeSplit(escaped, at);
    check(echoed.keys == bytes && echoed.replies.empty(), "escaped data decodes as it was");
  }
  return 0;
}
