#include "viewer/screen_grid.h"

namespace callroll {
namespace {

struct Position {
  std::size_t row = 0;
  std::size_t column = 0;
};

class Screen {
 public:
  ScreenGrid take() { return std::move(grid_); }

  void apply(const AnsiToken& token) {
    switch (token.kind) {
      case AnsiTokenKind::Text:
        for (const char c : token.text) draw(static_cast<unsigned char>(c));
        break;
      case AnsiTokenKind::CarriageReturn:
        moveTo({cursor_.row, 0});
        break;
      case AnsiTokenKind::LineFeed:
        moveTo({cursor_.row + 1, cursor_.column});
        break;
      case AnsiTokenKind::FormFeed:
      case AnsiTokenKind::ClearScreen:
        grid_.rows.clear();
        moveTo({});
        break;
      case AnsiTokenKind::SetGraphics:
        for (const int parameter : token.parameters) setGraphics(parameter);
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
  // modern terminal; the next character wraps, a CR or LF does not.
  void draw(unsigned char byte) {
    if (wrapPending_) moveTo({cursor_.row + 1, 0});
    if (grid_.rows.size() <= cursor_.row) grid_.rows.resize(cursor_.row + 1);
    std::vector<Cell>& row = grid_.rows[cursor_.row];
    if (row.size() <= cursor_.column) row.resize(cursor_.column + 1);
    row[cursor_.column] = Cell{byte, colours_};
    if (cursor_.column + 1 < kScreenColumns) {
      ++cursor_.column;
    } else {
      wrapPending_ = true;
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
      colours_.foreground = parameter - 30;
    } else if (parameter >= 40 && parameter <= 47) {
      colours_.background = parameter - 40;
    }
  }

  ScreenGrid grid_;
  Position cursor_;
  Position saved_;
  bool wrapPending_ = false;
  CellColours colours_;
};

}  // namespace

ScreenGrid interpretAnsi(const std::vector<AnsiToken>& tokens) {
  Screen screen;
  for (const AnsiToken& token : tokens) screen.apply(token);
  return screen.take();
}

std::vector<std::vector<TextRun>> rowRuns(const ScreenGrid& grid) {
  std::vector<std::vector<TextRun>> rows;
  rows.reserve(grid.rows.size());
  for (const std::vector<Cell>& cells : grid.rows) {
    std::size_t end = cells.size();
    while (end > 0 && cells[end - 1].byte == ' ' && cells[end - 1].colours == CellColours{}) --end;
    std::vector<TextRun> runs;
    for (std::size_t i = 0; i < end; ++i) {
      if (runs.empty() || !(runs.back().colours == cells[i].colours)) {
        runs.push_back({cells[i].colours, {}});
      }
      runs.back().text += static_cast<char>(cells[i].byte);
    }
    rows.push_back(std::move(runs));
  }
  return rows;
}

}  // namespace callroll
