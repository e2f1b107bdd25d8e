#include "viewer/screen_grid.h"

#include <algorithm>
#include <cstring>

#include "viewer/ansi_scanner.h"

namespace callroll {
namespace {

constexpr CellColours kDefaultColours{};

std::uint8_t packed(CellColours colours) {
  return static_cast<std::uint8_t>(colours.foreground | (colours.bright ? 8 : 0) |
                                   colours.background << 4);
}

CellColours unpacked(std::uint8_t colours) {
  return {static_cast<std::uint8_t>(colours & 7), static_cast<std::uint8_t>(colours >> 4),
          (colours & 8) != 0};
}

struct Position {
  std::size_t row = 0;
  std::size_t column = 0;
};

class Screen final : public AnsiTokenSink {
 public:
  explicit Screen(std::size_t expectedRows) { grid_.reserve(expectedRows); }

  ScreenGrid finished() { return std::move(grid_); }

  void take(const AnsiToken& token) override {
    switch (token.kind) {
      case AnsiTokenKind::Text:
        draw(token.text);
        break;
      case AnsiTokenKind::CarriageReturn:
        moveTo({cursor_.row, 0});
        break;
      case AnsiTokenKind::LineFeed:
        moveTo({cursor_.row + 1, cursor_.column});
        break;
      case AnsiTokenKind::FormFeed:
      case AnsiTokenKind::ClearScreen:
        grid_.clear();
        moveTo({});
        break;
      case AnsiTokenKind::SetGraphics:
        token.parameters.forEach([this](int parameter) { setGraphics(parameter); });
        break;
      case AnsiTokenKind::SaveCursor:
        saved_ = cursor_;
        break;
      case AnsiTokenKind::RestoreCursor:
        moveTo(saved_);
        break;
    }
  }

 private:
  // The cursor stays on the last column after the 80th character, as on a
  // modern terminal; the next character wraps, a CR or LF does not. Each
  // row's part goes in at once.
  void draw(std::string_view text) {
    while (!text.empty()) {
      if (wrapPending_) moveTo({cursor_.row + 1, 0});
      const std::size_t part = std::min(text.size(), kScreenColumns - cursor_.column);
      grid_.write(cursor_.row, cursor_.column, text.substr(0, part), colours_);
      text.remove_prefix(part);
      if (cursor_.column + part < kScreenColumns) {
        cursor_.column += part;
      } else {
        cursor_.column = kScreenColumns - 1;
        wrapPending_ = true;
      }
    }
  }

  void moveTo(Position position) {
    cursor_ = position;
    wrapPending_ = false;
  }

  void setGraphics(int parameter) {
    if (parameter == 0) {
      colours_ = CellColours{};
    } else if (parameter == 1) {
      colours_.bright = true;
    } else if (parameter >= 30 && parameter <= 37) {
      colours_.foreground = static_cast<std::uint8_t>(parameter - 30);
    } else if (parameter >= 40 && parameter <= 47) {
      colours_.background = static_cast<std::uint8_t>(parameter - 40);
    }
  }

  ScreenGrid grid_;
  Position cursor_;
  Position saved_;
  bool wrapPending_ = false;
  CellColours colours_;
};

}  // namespace

void ScreenGrid::write(std::size_t row, std::size_t column, std::string_view bytes,
                       CellColours colours) {
  if (rowLengths_.size() <= row) {
    rowLengths_.resize(row + 1, 0);
    bytes_.resize(rowLengths_.size() * kScreenColumns, ' ');
    colours_.resize(rowLengths_.size() * kScreenColumns, packed(kDefaultColours));
  }
  const std::size_t first = row * kScreenColumns + column;
  std::memcpy(bytes_.data() + first, bytes.data(), bytes.size());
  std::memset(colours_.data() + first, packed(colours), bytes.size());
  const auto end = static_cast<std::uint8_t>(column + bytes.size());
  rowLengths_[row] = std::max(rowLengths_[row], end);
}

void ScreenGrid::clear() {
  bytes_.clear();
  colours_.clear();
  rowLengths_.clear();
}

void ScreenGrid::reserve(std::size_t rows) {
  bytes_.reserve(rows * kScreenColumns);
  colours_.reserve(rows * kScreenColumns);
  rowLengths_.reserve(rows);
}

std::vector<TextRun> ScreenGrid::rowRuns(std::size_t row) const {
  const std::size_t first = row * kScreenColumns;
  const std::uint8_t blank = packed(kDefaultColours);
  std::size_t end = rowLengths_[row];
  while (end > 0 && bytes_[first + end - 1] == ' ' && colours_[first + end - 1] == blank) --end;
  std::vector<TextRun> runs;
  std::size_t start = 0;
  for (std::size_t i = 1; i <= end; ++i) {
    if (i < end && colours_[first + i] == colours_[first + start]) continue;
    runs.push_back({unpacked(colours_[first + start]),
                    std::string_view(bytes_).substr(first + start, i - start)});
    start = i;
  }
  return runs;
}

ScreenGrid interpretAnsi(std::string_view bulletin) {
  // A bulletin's lines seldom fill the 80 columns: as many rows as full
  // lines of its bytes would fill is room enough as a rule.
  Screen screen(bulletin.size() / kScreenColumns + 1);
  scanAnsi(bulletin, screen);
  return screen.finished();
}

}  // namespace callroll
