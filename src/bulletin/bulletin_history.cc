#include "bulletin/bulletin_history.h"

#include <utility>

namespace callroll {

void BulletinHistory::restart(std::string bytes) {
  entries.clear();
  copies_.clear();
  text = std::move(bytes);
}

void BulletinHistory::keep(std::string_view prefix, std::string_view body) {
  const std::string& bytes = hold(std::string(prefix) + std::string(body));
  entries.push_back(KeptEntry(bytes.data(), prefix.size(), body.size()));
}

const std::string& BulletinHistory::hold(std::string bytes) {
  return copies_.emplace_back(std::move(bytes));
}

}  // namespace callroll
