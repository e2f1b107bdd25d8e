#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace callroll {

// Up to Capacity bytes held in the object itself, so that a list of
// thousands of entries takes no allocation per entry. It converts to and
// from string views implicitly, to stand where a string stood. Given longer
// text, it keeps the first Capacity bytes.
template <std::size_t Capacity>
class InlineText {
  static_assert(Capacity <= UINT16_MAX);

 public:
  InlineText() = default;
  template <typename Text>
    requires std::convertible_to<const Text&, std::string_view>
  InlineText(const Text& text) {
    const std::string_view view(text);
    size_ = static_cast<std::uint16_t>(std::min(view.size(), Capacity));
    std::copy_n(view.data(), size_, bytes_.data());
  }

  std::string_view view() const { return {bytes_.data(), size_}; }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t position) const { return bytes_[position]; }

  // Compare the bytes held, with another InlineText or with any string; a
  // string is never cut to the capacity to be compared.
  friend bool operator==(const InlineText& text, const InlineText& other) {
    return text.view() == other.view();
  }
  template <typename Text>
    requires(std::convertible_to<const Text&, std::string_view> &&
             !std::same_as<Text, InlineText>)
  friend bool operator==(const InlineText& text, const Text& other) {
    return text.view() == std::string_view(other);
  }

 private:
  std::array<char, Capacity> bytes_{};
  // Wider than the capacity needs: GCC copies a run of bytes whose length it
  // can bound below 256 with an inline rep movsb, which is slow for short
  // runs on processors without fast short string moves; this keeps memcpy.
  std::uint16_t size_ = 0;
};

}  // namespace callroll
