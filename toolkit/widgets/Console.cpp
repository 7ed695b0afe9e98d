/*
 * Runs a text console in which output entries are stacked upwards from an input line that follows
 * the newest one, with editing, history and a blinking caret. Key handlers change input_ and
 * caret_. Releasing Enter reaches Submit, which echoes the line and passes it to the ConsoleLink,
 * whose callbacks return through SetPrompt and Print. total_lines_ counts the input line as well
 * as the output and supplies the scroll bar's range, so a caller of AddEntry must pass the new
 * total on to the bar. Paint derives every row from that total and the bar's position.
 */
#include "toolkit/widgets/Console.h"

#include <algorithm>
#include <cstring>

#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Timer.h"

namespace quillet {

namespace {
constexpr char kConsoleClass[] = "Console";
constexpr int32_t kBackspace = 8;
constexpr int32_t kEnter = 13;
constexpr int32_t kDelete = 46;

// Null or empty text still counts as one line, because it takes up a row on screen; a trailing
// line break adds an empty row. Paint must count the same way, or the scroll range and the drawn
// rows drift apart.
int LineCountOf(const char* text) {
  int n = 1;
  for (const char* p = text; p && *p; ++p) n += *p == '\n';
  return n;
}
}  // namespace

// --- ConsoleLink -------------------------------------------------------------------

void ConsoleLink::Connected() {
  TextConnection* connection = Connection();
  console_->SetPrompt(connection && connection->Service() ? connection->Service()->Description()
                                                          : nullptr);
}

void ConsoleLink::Disconnected() {
  console_->SetPrompt(nullptr);
}

void ConsoleLink::Print(const char* text) {
  console_->Print(text);
}

// --- Console -----------------------------------------------------------------------

Console::Console(Frame* parent, Align align) : Frame(parent, align) {
  SetClassName(kConsoleClass);
  Initialise();
}

Console::Console(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {
  Initialise();
}

void Console::Initialise() {
  client_ = std::make_unique<ConsoleLink>(name_, this);
  hbar_ = new ScrollBar(this, alBottom);
  hbar_->SetAutoShow(false);
  hbar_->Hide();
  hbar_->Loaded();
  vbar_ = new ScrollBar(this, alRight);
  vbar_->Loaded();
  Service* invalidate = FindService("Invalidate");
  hbar_->ConnectDefault(invalidate);
  vbar_->ConnectDefault(invalidate);
  if (form_) SetSelectionGroup(&form_->FocusGroup());
  StartTimer(kBlinkMs);
  // The two banner lines raise total_lines_ from 1, the input line, to 3. AddEntry leaves the bar
  // alone; its range follows in ClientChanged or with the next output.
  AddEntry(kBanner);
}

Console::~Console() = default;

Font* Console::GetFont() const {
  return controls::LookFont(*this);
}

int Console::PageLines() const {
  return vbar_ ? vbar_->Page() : 1;
}

Rect Console::InputRect() const {
  Font* font = GetFont();
  const int fh = font ? font->LineHeight() : 0;
  return Rect(0, client_rect_.Height() - fh, client_rect_.Width(), fh);
}

// Evicts whole entries from the front until the new one fits, so a long entry can push out several
// short ones. Text of kMaxLines lines or more is dropped, since with the input line it could not
// fit even in an empty log. A failed Add leaves the total unchanged.
void Console::AddEntry(const char* text) {
  const int added = LineCountOf(text);
  if (added >= kMaxLines) return;
  while (lines_.Count() > 0 && (total_lines_ + added > kMaxLines || lines_.Count() == 0xFFFF)) {
    String* oldest = lines_.RemoveAt(0);
    total_lines_ = static_cast<int16_t>(total_lines_ - LineCountOf(oldest ? oldest->Text() : ""));
    delete oldest;
  }
  if (!lines_.Add(text ? text : "")) return;
  total_lines_ = static_cast<int16_t>(total_lines_ + added);
}

void Console::Print(const char* text) {
  // Must be read before the range grows, because afterwards a view that was at the end no longer
  // is.
  const bool at_end = !vbar_ || vbar_->AtEnd();
  AddEntry(text);
  if (vbar_) vbar_->SetRange(total_lines_);
  if (at_end) ScrollToEnd();
  Invalidate();
}

void Console::SetPrompt(const char* text) {
  prompt_ = text ? text : "";
  MakeCaretVisible();
  Invalidate();
}

void Console::SetInput(const char* text) {
  input_ = text ? text : "";
  caret_ = input_.Length();
  MakeCaretVisible();
  InvalidateRect(InputRect());
}

// Zero-based: position 15 with a page of 10 gives 24, and MakeLastVisible(24) leads back to
// position 15.
int Console::LastVisibleLine() const {
  return std::max(0, (vbar_ ? vbar_->Position() : 0) + PageLines() - 1);
}

void Console::MakeLastVisible(int line) {
  if (vbar_) vbar_->SetPosition(line - PageLines() + 1);
}

void Console::ScrollToEnd() {
  if (vbar_) vbar_->ScrollToEnd();
}

// vbar_ is null until Initialise has created the horizontal bar, hence the test. Only whole lines
// count towards the page, and without a font the page is 0.
void Console::ClientChanged() {
  Frame::ClientChanged();
  Font* font = GetFont();
  const int fh = font ? font->LineHeight() : 0;
  if (vbar_) vbar_->SetRangePage(total_lines_, fh > 0 ? client_rect_.Height() / fh : 0);
}

// Lights the caret at once and restarts the blink period, so it stays lit while the user types.
void Console::MakeCaretVisible() {
  caret_shown_ = true;
  if (timer_) timer_->Restart();
  first_visible_ = std::min(first_visible_, caret_);
  Font* font = GetFont();
  if (!font) return;
  const int available = client_rect_.Width() - font->PlainLineWidth(Prompt());
  // Drops characters on the left until the text before the caret is narrower than the room beside
  // the prompt. With 50 pixels, 10-pixel characters, no tracking and the caret at 7,
  // first_visible_ stops at 3, leaving 40 pixels of text and 10 for the caret. With no room at all
  // it stops at the caret itself.
  while (first_visible_ < caret_ && controls::PlainWidth(*font, Input() + first_visible_,
                                                         caret_ - first_visible_) >= available)
    ++first_visible_;
}

void Console::SelectedChanged(bool selected) {
  if (selected)
    MakeCaretVisible();
  else
    caret_shown_ = false;
  Frame::SelectedChanged(selected);
}

void Console::OnTimer() {
  if (!IsShowing(true)) return;
  const bool focused = form_ && form_->IsActive() && form_->FocusGroup().Member() == this;
  // After focus is lost a lit caret is still toggled once, which erases it; later ticks then do
  // nothing.
  if (!focused && !caret_shown_) return;
  caret_shown_ = !caret_shown_;
  InvalidateRect(InputRect());
}

bool Console::KeyDown(int32_t key) {
  switch (key) {
    case kKeyLeft:
      if (caret_ == 0) return false;
      --caret_;
      break;
    case kKeyRight:
      if (caret_ >= input_.Length()) return false;
      ++caret_;
      break;
    // history_index_ equal to the history's count means the line being typed, which is saved
    // before the first step back. With two entries, Up goes from 2 to 1, and Down returns to 2 and
    // restores the saved text. Edits to a recalled entry change only input_, not the history.
    case kKeyUp: {
      if (history_index_ == 0) return false;
      if (history_index_ == history_.Count()) saved_input_ = Input();
      --history_index_;
      SetInput(history_[history_index_]->Text());
      return true;
    }
    case kKeyDown: {
      if (history_index_ >= history_.Count()) return false;
      ++history_index_;
      SetInput(history_index_ == history_.Count() ? Text(saved_input_)
                                                  : history_[history_index_]->Text());
      return true;
    }
    // Claimed here without effect; the line is submitted in KeyUp.
    case kEnter:
      return true;
    case kDelete:
      if (caret_ >= input_.Length()) return false;
      input_.DeleteRange(caret_, 1);
      break;
    default:
      return false;
  }
  MakeCaretVisible();
  InvalidateRect(InputRect());
  return true;
}

bool Console::KeyChar(int32_t key) {
  if (key == kBackspace) {
    if (caret_ == 0) return false;
    --caret_;
    input_.DeleteRange(caret_, 1);
  } else if (key == kEnter) {
    return false;
  } else {
    // Only the low byte is inserted. Codes here are characters, so 46 is a full stop, whereas in
    // KeyDown the same number is the delete key.
    const char c = static_cast<char>(key & 0xFF);
    if (c == 0 || !input_.InsertAt(caret_, c)) return false;
    ++caret_;
  }
  MakeCaretVisible();
  InvalidateRect(InputRect());
  return true;
}

bool Console::KeyUp(int32_t key) {
  if (key != kEnter) return false;
  Submit();
  return true;
}

// Scrolls to the end even if the user had scrolled back, unlike Print. An empty line is echoed as
// a blank row but goes neither to the history nor to the link.
void Console::Submit() {
  AddEntry(Input());
  if (vbar_) {
    vbar_->SetRange(total_lines_);
    vbar_->SetPosition(total_lines_ - vbar_->Page());
  }
  // The copy is needed because Input() points into input_, which is cleared next.
  const String command(Input());
  input_ = "";
  caret_ = 0;
  first_visible_ = 0;
  MakeCaretVisible();
  Invalidate();
  if (command.IsEmpty()) return;
  const uint16_t n = history_.Count();
  if (n == 0 || !history_[static_cast<uint16_t>(n - 1)]->Equals(command.Text()))
    history_.Add(command.Text());
  history_index_ = history_.Count();
  // Comes last so that replies are printed below the echoed command and find the input already
  // cleared.
  client_->HandleLine(command.Text());
}

// --- ConsoleLook -------------------------------------------------------------------

void ConsoleLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  auto* console = dynamic_cast<Console*>(&window);
  if (!surface || !console) return;
  surface->FillRect(Rect(window.WindowSize()));
  Font* font = AsFont(CurrentState().GetFont());
  if (!font) return;
  const int fh = font->LineHeight();
  const int space = font->CharWidth(' ');
  const Rect client = console->ClientRect();
  ScrollBar* vbar = console->VerticalBar();
  ScrollBar* hbar = console->HorizontalBar();
  const int vpos = vbar ? vbar->Position() : 0;
  const int page = vbar ? vbar->Page() : 0;
  // Rows hidden below the view, the input line included. With height 100, line height 10, page 10
  // and total 25, position 15 gives 0 and puts the input line at y 90. Position 12 gives 3 and
  // starts at y 120, so the input line and the two newest rows fall outside.
  const int below = std::max(0, console->TotalLines() - vpos - page);
  int y = client.Height() + (below - 1) * fh;
  if (below == 0) {
    int x = -(hbar ? hbar->Position() : 0) * space;
    x = controls::DrawPlain(*font, x, y, console->Prompt(), std::strlen(console->Prompt()));
    // Prompt and input are spaced as one run of text, so the gap between them is needed only when
    // there is a prompt.
    if (*console->Prompt()) x += font->Tracking();
    const char* input = console->Input() + console->FirstVisible();
    controls::DrawPlain(*font, x, y, input, std::strlen(input));
    if (console->CaretShown()) {
      surface->SetFillColor(CurrentState().TextColor());
      const int caret_x =
          x + controls::PlainWidth(*font, input, console->Caret() - console->FirstVisible());
      surface->FillRect(Rect(caret_x, y, space, fh));
    }
  }
  const StringList& lines = console->Lines();
  for (int i = lines.Count() - 1; i >= 0; --i) {
    const char* entry = lines[static_cast<uint16_t>(i)]->Text();
    if (!entry) entry = "";
    int count = 1;
    for (const char* p = entry; *p; ++p) count += *p == '\n';
    // Walks from the newest entry upwards; y becomes the top of the entry, whose lines are then
    // drawn downwards.
    y -= count * fh;
    if (y < window.Height()) {
      int line_y = y;
      const char* start = entry;
      for (;;) {
        const char* end = std::strchr(start, '\n');
        const size_t n = end ? static_cast<size_t>(end - start) : std::strlen(start);
        controls::DrawPlain(*font, 0, line_y, start, n);
        line_y += fh;
        if (!end) break;
        start = end + 1;
      }
    }
    // This entry reaches the top edge, so older ones would lie entirely above the window.
    if (y < 1) break;
  }
}

}  // namespace quillet
