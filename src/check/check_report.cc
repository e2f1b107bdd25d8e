#include "check/check_report.h"

namespace callroll {

void CheckReport::section(std::string_view title) {
  if (!text_.empty()) text_ += '\n';
  text_ += std::string(title) + '\n';
}

void CheckReport::item(std::string_view text) { text_ += "  " + std::string(text) + '\n'; }

void CheckReport::detail(std::string_view text) { text_ += "      " + std::string(text) + '\n'; }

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
  } else if (warnings_ == 0) {
    verdict = "a run would succeed, with no warnings.";
  } else {
    verdict = "a run would succeed, with " + std::to_string(warnings_) +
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

}  // namespace callroll
