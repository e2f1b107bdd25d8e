#include "codec/telnet_codec.h"

namespace callroll {
namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kDo = 253;
constexpr unsigned char kWont = 252;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;

constexpr unsigned char kBinary = 0;
constexpr unsigned char kEcho = 1;
constexpr unsigned char kSuppressGoAhead = 3;

bool doorCanHave(unsigned char option) {
  return option == kBinary || option == kEcho || option == kSuppressGoAhead;
}

}  // namespace

void TelnetDecoder::decode(std::string_view bytes, std::string& keys, std::string& replies) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::Data:
        if (byte == kIac) {
          state_ = State::Command;
        } else if (afterCr_ && (byte == '\0' || byte == '\n')) {
          afterCr_ = false;
        } else {
          keys.push_back(c);
          afterCr_ = byte == '\r';
        }
        break;
      case State::Command:
        state_ = State::Data;
        if (byte == kIac) {
          keys.push_back(c);
          afterCr_ = false;
        } else if (byte >= kWill) {
          verb_ = byte;
          state_ = State::Option;
        } else if (byte == kSb) {
          state_ = State::Subnegotiation;
        }
        break;
      case State::Option:
        state_ = State::Data;
        if ((verb_ == kDo || verb_ == kWill) && !doorCanHave(byte)) {
          replies.push_back(static_cast<char>(kIac));
          replies.push_back(static_cast<char>(verb_ == kDo ? kWont : kDont));
          replies.push_back(c);
        }
        break;
      case State::Subnegotiation:
        if (byte == kIac) state_ = State::SubnegotiationCommand;
        break;
      case State::SubnegotiationCommand:
        // IAC SE ends it; IAC IAC is a data byte inside it.
        state_ = byte == kSe ? State::Data : State::Subnegotiation;
        break;
    }
  }
}

std::size_t telnetEscape(std::string_view bytes, char* out) {
  std::size_t length = 0;
  for (const char c : bytes) {
    out[length++] = c;
    if (static_cast<unsigned char>(c) == kIac) out[length++] = c;
  }
  return length;
}

}  // namespace callroll
