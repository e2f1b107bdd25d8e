#pragma once

// Telnet on a socket the board hands the door with its telnet session
// already set up. The board owns the session: the door negotiates nothing
// of its own and changes no mode the board chose, so the decoder only takes
// the telnet layer out of what the caller sends and refuses requests for
// options the door cannot have. Pure, so that every byte sequence is tested
// without a socket.

#include <cstddef>
#include <string>
#include <string_view>

namespace callroll {

class TelnetDecoder {
 public:
  // Decodes bytes as they arrived, any split between calls: appends the
  // caller's keys to keys and the answers owed to the far end to replies.
  // Commands and subnegotiations are dropped; IAC IAC is the key 255; CR
  // NUL and CR LF are the one key CR. A request to enable an option other
  // than BINARY, ECHO and SUPPRESS-GO-AHEAD (DO or WILL) is refused with
  // WONT or DONT; every other command gets no answer.
  void decode(std::string_view bytes, std::string& keys, std::string& replies);

 private:
  enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

  State state_ = State::Data;
  unsigned char verb_ = 0;  // WILL, WONT, DO or DONT awaiting its option byte
  bool afterCr_ = false;    // the last key was CR: a NUL or LF next belongs to it
};

// Writes bytes to out as they go out on a telnet connection, each 255
// doubled, and returns how many it wrote. out must have room for twice
// bytes.size(). Allocates nothing, so that a send cannot fail.
std::size_t telnetEscape(std::string_view bytes, char* out);

}  // namespace callroll
