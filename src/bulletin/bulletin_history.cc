#include "bulletin/bulletin_history.h"

#include <utility>

namespace callroll {

BulletinHistory::BulletinHistory(const BulletinHistory& other)
    : newestColour(other.newestColour), text(other.text) {
  entries.reserve(other.entries.size());
  for (const KeptEntry& entry : other.entries) keep(entry.prefix(), entry.body());
}

BulletinHistory& BulletinHistory::operator=(const BulletinHistory& other) {
  if (this == &other) return *this;
  // The copy's entries point into its copies_, whose strings stay where they
  // are when the deque is moved.
  BulletinHistory copy(other);
  entries = std::move(copy.entries);
  copies_ = std::move(copy.copies_);
  newestColour = copy.newestColour;
  text = std::move(copy.text);
  return *this;
}

void BulletinHistory::keep(std::string_view prefix, std::string_view body) {
  const std::string& bytes = hold(std::string(prefix) + std::string(body));
  entries.emplace_back(bytes.data(), prefix.size(), body.size());
}

const std::string& BulletinHistory::hold(std::string bytes) {
  return copies_.emplace_back(std::move(bytes));
}

}  // namespace callroll
