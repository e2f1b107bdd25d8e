#include "display/bulletin_display.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "bulletin/bulletin_composer.h"
#include "bulletin/history_reader.h"
#include "core/text.h"
#include "core/text_lines.h"
#include "display/port_setup.h"
#include "platform/key_wait.h"

namespace callroll {

namespace {

using namespace std::string_view_literals;

constexpr auto kCrLf = "\r\n"sv;
// After a line shown locally, and after one sent to the caller.
constexpr auto kLocalLineEnd = "\r\r\n"sv;
constexpr auto kRemoteLineEnd = "\n\r"sv;
constexpr auto kPrompt = "MORE;(S)top,  or Continue.. "sv;
constexpr auto kEndOfList = "                 End of list,  Press Any Key to Continue.. "sv;
// Wipes the answered local prompt of a colour showing: blanks and two
// up-arrows (the byte 24).
constexpr auto kColourPromptErase = "\r     \x18     \x18\r"sv;
// Back to the start of the answered prompt: CR, the byte 30, backspace.
constexpr auto kPromptAnswered = "\r\x1e\b"sv;

// The first page holds 29 lines, every later page 21.
constexpr int kFirstPageStart = -8;
constexpr int kPageEnd = 21;

// One showing, from the opening clear to the closing clears.
class Showing {
 public:
  Showing(DisplayState& state, Platform& platform)
      : state_(state),
        platform_(platform),
        plain_(state.variant == BulletinVariant::Plain),
        clear_(clearSequence(state.variant)) {}

  void run();

 private:
  bool remote() const { return !state_.display.localMode; }
  void show(std::string_view bytes) { platform_.console.streamWrite(bytes); }
  void send(std::string_view bytes) {
    if (remote()) platform_.port.sendText(bytes);
  }

  std::string readBulletin();
  void openingClear();
  void showLine(std::string_view line);
  bool isClearLine(std::string_view line) const;
  void pagePrompt();
  void endOfList();
  void closingClears();

  std::string waitForRemoteKey();
  std::string waitForLocalKey();
  static std::string keyOrEnd(KeyWaitResult result);

  DisplayState& state_;
  Platform& platform_;
  const bool plain_;
  const std::string clear_;
};

void Showing::run() {
  setUpPort(state_, platform_);
  {
    StepScope step(state_, RunStep::Ending);
    state_.display.pageCount = kFirstPageStart;
    const std::string bulletin = readBulletin();
    TextLines lines(bulletin);
    // What a local caller typed before the showing (the rest of the Enter
    // that started the door) must not answer its prompts, as the remote
    // line's purge sees to for a remote one.
    if (!remote()) platform_.console.discardTypedAhead();
    openingClear();
    while (!lines.atEnd()) {
      showLine(lines.next());
      if (++state_.display.pageCount == kPageEnd) {
        pagePrompt();
        if (state_.display.stopRequested) break;
      }
    }
    if (!state_.display.stopRequested) endOfList();
  }
  closingClears();
}

std::string Showing::readBulletin() {
  // Read as the list is, its links judged: what another user linked a
  // bulletin to is never shown to a caller.
  std::string bytes;
  std::unique_ptr<FileVersion> version;
  raiseIfFailed(
      platform_.files.readFileVersion(state_.bulletinPath, kBulletinReadLimit, &bytes, &version));
  return bytes;
}

void Showing::openingClear() {
  if (!plain_) {
    show(clear_);
    show(kCrLf);
  }
  send(clear_);
}

// The plain bulletin's control code line clears the local screen instead of
// being shown; the caller gets every line as it is.
void Showing::showLine(std::string_view line) {
  if (isClearLine(line)) {
    show(kCrLf);
    platform_.console.clearScreen();
  } else {
    show(line);
    show(kLocalLineEnd);
  }
  send(std::string(line) + std::string(kRemoteLineEnd));
}

bool Showing::isClearLine(std::string_view line) const {
  const auto headedBy = [&](const std::string& headCode) {
    return line.size() == headCode.size() + clear_.size() && line.starts_with(headCode) &&
           line.ends_with(clear_);
  };
  return headedBy(state_.config.headCodeN) || (plain_ && headedBy(state_.config.headCodeY));
}

void Showing::pagePrompt() {
  show(kPrompt);
  std::string key;
  if (remote()) {
    send("\r" + std::string(kPrompt));
    key = waitForRemoteKey();
  } else {
    key = waitForLocalKey();
    show(plain_ ? kCrLf : kColourPromptErase);
  }
  // An extended key starts with the byte 0, so it never reads as S.
  if (upperCase(key) == "S") state_.display.stopRequested = true;
  state_.display.pageCount = 0;
  if (remote()) {
    show(kPromptAnswered);
    send(kPromptAnswered);
  }
}

void Showing::endOfList() {
  show("\n");
  show(kEndOfList);
  if (remote()) {
    send("\n");
    send(kEndOfList);
    waitForRemoteKey();
  } else {
    StepScope step(state_, RunStep::BulletinPass);
    waitForLocalKey();
  }
}

void Showing::closingClears() {
  StepScope step(state_, RunStep::BulletinPass);
  if (remote() && plain_) send(clearSequence(BulletinVariant::Plain));
  if (remote() && !plain_) {
    show(clearSequence(BulletinVariant::Colour));
    show(kCrLf);
  }
  if (!remote() && plain_) {
    show(clearSequence(BulletinVariant::Plain));
    show(kCrLf);
  }
  send(clear_);
  platform_.console.clearScreen();
}

// A remote showing's wait: a key at the console or a character from the
// caller answers it. From the first wait on, sends give up early once the
// carrier is gone. A hang-up is left to the carrier check: on a serial line
// SIGHUP only means that the console has gone.
std::string Showing::waitForRemoteKey() {
  platform_.port.setCarrierMode(2);
  platform_.port.purgeInput();
  return keyOrEnd(waitForKey(platform_.waiter, platform_.clock, {.hangUpEnds = false}, [&] {
    checkCarrier(state_, platform_);
    // An ended keyboard is no longer polled; the caller may still answer.
    if (!platform_.console.keyboardEnded()) {
      std::string key = platform_.console.pollKey();
      if (!key.empty()) return KeyLook{std::move(key)};
    }
    if (platform_.port.inputWaiting()) {
      return KeyLook{std::string(1, static_cast<char>(platform_.port.readChar()))};
    }
    return KeyLook{};
  }));
}

// A local caller's wait: only the keyboard answers, and once it has ended
// the caller is gone.
std::string Showing::waitForLocalKey() {
  return keyOrEnd(waitForKey(platform_.waiter, platform_.clock, {},
                             [&] { return lookAtKeyboard(platform_.console); }));
}

// A wait that ends without a key abandons the showing.
std::string Showing::keyOrEnd(KeyWaitResult result) {
  if (result.end != KeyWaitResult::End::Key) throw GoToEndStep{};
  return std::move(result.key);
}

}  // namespace

bool showingDue(const DisplayState& state) {
  if (state.doNotShow || !state.config.showToCaller) return false;
  const std::string_view displayMode = state.variant == BulletinVariant::Colour ? "GR"sv : "NG"sv;
  return state.caller.displayMode == displayMode;
}

void showBulletin(DisplayState& state, Platform& platform) {
  {
    StepScope decision(state, RunStep::BulletinPass);
    if (!showingDue(state)) return;
  }
  Showing(state, platform).run();
}

}  // namespace callroll
