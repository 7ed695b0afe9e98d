// A scrolling text log with a one-line command input, a prompt and a
// command history: the widget side of the console text services.
#pragma once

#include <cstdint>
#include <memory>

#include "toolkit/runtime/String.h"
#include "toolkit/runtime/StringList.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/TextService.h"

namespace quillet {

class Console;
class Font;
class ScrollBar;

// The console's link to the text services: connects by typed commands, shows
// the connected service's description as the prompt, prints its lines.
class ConsoleLink : public ConsoleClient {
 public:
  ConsoleLink(const char* name, Console* console) : ConsoleClient(name), console_(console) {}
  void Connected() override;
  void Disconnected() override;
  void Print(const char* text) override;

 private:
  Console* console_;
};

// Output entries (an entry may hold several lines) above an input line made
// of the prompt and the typed text with a block caret. Enter submits the
// input: it is printed, kept in the history (not twice in a row) and handed
// to the text services ("connect NAME", "disconnect", or a line for the
// connected service). Up and Down walk the history.
class Console : public Frame {
 public:
  static constexpr uint32_t kBlinkMs = 200;
  // Output lines kept; the oldest entries go so that line counts stay in 16 bits.
  static constexpr int kMaxLines = 30000;
  static constexpr const char* kBanner = "Quillet toolkit console\nmade by the Quillet developers";

  Console(Frame* parent, Align align);
  Console(Frame* parent, const DescriptionNode& node);
  ~Console() override;

  void OnTimer() override;
  bool KeyDown(int32_t key) override;
  bool KeyUp(int32_t key) override;
  bool KeyChar(int32_t key) override;
  void ClientChanged() override;
  void SelectedChanged(bool selected) override;

  // Appends an output entry (copied); keeps the view at the end only when
  // it was there. Beyond kMaxLines the oldest entries are dropped.
  void Print(const char* text);
  // Copied; null empties it.
  void SetPrompt(const char* text);
  // Copied; the caret goes to its end.
  void SetInput(const char* text);
  // Vertical position + page - 1, at least 0.
  int LastVisibleLine() const;
  void MakeLastVisible(int line);
  void ScrollToEnd();

  const char* Prompt() const { return Text(prompt_); }
  const char* Input() const { return Text(input_); }
  const StringList& Lines() const { return lines_; }
  const StringList& History() const { return history_; }
  int TotalLines() const { return total_lines_; }
  uint16_t HistoryIndex() const { return history_index_; }
  uint16_t Caret() const { return caret_; }
  uint16_t FirstVisible() const { return first_visible_; }
  bool CaretShown() const { return caret_shown_; }
  ScrollBar* VerticalBar() const { return vbar_; }
  ScrollBar* HorizontalBar() const { return hbar_; }
  ConsoleLink& Client() { return *client_; }
  // The input line in the console's coordinates.
  Rect InputRect() const;
  Font* GetFont() const;

 private:
  static const char* Text(const String& s) { return s.Text() ? s.Text() : ""; }
  void Initialise();
  void AddEntry(const char* text);
  void MakeCaretVisible();
  void Submit();
  int PageLines() const;

  std::unique_ptr<ConsoleLink> client_;
  ScrollBar* hbar_ = nullptr;
  ScrollBar* vbar_ = nullptr;
  String prompt_;
  String input_;
  String saved_input_;
  StringList lines_;
  StringList history_;
  int16_t total_lines_ = 1;
  uint16_t history_index_ = 0;
  uint16_t first_visible_ = 0;
  uint16_t caret_ = 0;
  bool caret_shown_ = false;
};

// Look class "Console": the background in the fill colour, text and caret
// in the text colour.
class ConsoleLook : public Look {
 public:
  explicit ConsoleLook(const LookState& defaults) : Look(defaults) {}
  ConsoleLook(const ConsoleLook& other) = default;
  void Paint(Window& window) override;
};

}  // namespace quillet
