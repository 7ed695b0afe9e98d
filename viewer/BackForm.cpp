/*
 * Runs the viewer's main form: it ties the page field, scroll bars and panels to a borrowed Reader
 * and paints the Reader's buffers into the space the controls leave free. Load looks the controls
 * up by name and accepts that some are absent, so later code tests the pointers. The shared state
 * is area_: UpdatePageArea computes it, UpdateScrollBars refines it, and Draw combines it with the
 * bar positions to map screen pixels to page pixels. Keys become presses and releases of table
 * commands, except while the number pad is visible, when they go to the base form.
 */
#include "viewer/BackForm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/PageImage.h"
#include "engine/Present.h"
#include "host/HostApplication.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/ScreenSurface.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/Label.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/windows/Desktop.h"
#include "viewer/Command.h"
#include "viewer/FieldMenu.h"
#include "viewer/Reader.h"
#include "viewer/TaskBar.h"
#include "viewer/ViewerApplication.h"

namespace quillet {

namespace {

// Shared by all page fields and not owned here; it must be cleared through ForgetNumberPad before
// the pad is destroyed.
Window* g_number_pad = nullptr;

constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyPadPlus = 107;
constexpr int32_t kKeyPadMinus = 109;

// The order matters: CreateService pairs each name with the entry at the same index of
// kOperations.
constexpr const char* kServices[] = {"CheckPage", "VScroll", "HScroll",
                                     "Minimize",  "About",   "Close"};

}  // namespace

// --- PageEdit --------------------------------------------------------------------------

PageEdit::PageEdit(Frame* parent, const DescriptionNode& node) : EditBox(parent, node) {}

// Lets the focus drive the pad: gaining it empties the field and shows the pad, losing it hides
// the pad. Without a registered pad the field is still emptied.
void PageEdit::SelectedChanged(bool selected) {
  EditBox::SelectedChanged(selected);
  // The page shown makes way for the number typed; the form puts it back afterwards.
  if (selected) Clear();
  if (!g_number_pad) return;
  if (selected)
    g_number_pad->Show();
  else
    g_number_pad->Hide();
}

void PageEdit::SetNumberPad(Window* pad) {
  g_number_pad = pad;
}

Window* PageEdit::NumberPad() {
  return g_number_pad;
}

// --- BackForm --------------------------------------------------------------------------

BackForm::BackForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}

BackForm::~BackForm() {
  ForgetNumberPad();
}

void BackForm::ForgetNumberPad() {
  // Another form may have registered its own pad since, so the shared pointer is cleared only
  // while it still names this one.
  if (g_number_pad == number_pad_) PageEdit::SetNumberPad(nullptr);
  number_pad_ = nullptr;
}

void BackForm::Load(const DescriptionNode& node) {
  // The base class builds the child windows, so it has to run before the lookups by name below.
  Form::Load(node);
  title_label_ = dynamic_cast<Label*>(FindWindow("TitleLabel", nullptr));
  page_label_ = dynamic_cast<Label*>(FindWindow("PageLabel", nullptr));
  page_edit_ = dynamic_cast<PageEdit*>(FindWindow("PageEdit", nullptr));
  vscroll_ = dynamic_cast<quillet::ScrollBar*>(FindWindow("VScroll", nullptr));
  hscroll_ = dynamic_cast<quillet::ScrollBar*>(FindWindow("HScroll", nullptr));
  task_bar_ = dynamic_cast<TaskBar*>(FindWindow("TaskBar", nullptr));

  if (title_label_) {
    title_label_->SetOwnsCaption(true);
    title_label_->SetCaption("no file");
  }
  if (page_label_) {
    // The caption in the description serves as the format. It is copied before FormatCaption
    // replaces it, because OpenFile formats it again with the new page count.
    page_format_ = page_label_->Caption() ? page_label_->Caption() : "";
    page_label_->SetOwnsCaption(true);
    page_label_->FormatCaption(page_format_.c_str(), 0);
  }
  if (page_edit_) {
    page_edit_->SetFilter("0123456789");
    page_edit_->ConnectDefault(FindService("CheckPage"));
    page_edit_->Clear();
    // The field stays read-only until OpenFile is called, as there is no page to go to before
    // that.
    page_edit_->SetReadOnly(true);
  }
  FocusTitle();
  for (quillet::ScrollBar* bar : {vscroll_, hscroll_}) {
    if (!bar) continue;
    // A bar counts as needed only while its page is smaller than its range, so 1 and 1 mean that
    // it takes no space.
    bar->SetRangePage(1, 1);
    bar->SetStep(kScrollLineStep);
    bar->ConnectDefault(FindService(bar == vscroll_ ? "VScroll" : "HScroll"));
  }
  bottom_panel_ = FindWindow("BottomPanel", nullptr);
  upper_panel_ = FindWindow("UpperPanel", nullptr);
  number_pad_ = FindWindow("NumboardFrame", nullptr);
  if (number_pad_) {
    number_pad_->Hide();
    PageEdit::SetNumberPad(number_pad_);
  }
  // Comes after the panels and bars are found, since their sizes and ranges decide the area.
  UpdatePageArea();
}

Service* BackForm::CreateService(const char* name) {
  if (!name) return Form::CreateService(name);
  using Op = void (BackForm::*)();
  // Both scroll services lead to ScrollChanged: it repaints the whole area, so it need not know
  // which bar moved.
  static constexpr Op kOperations[] = {&BackForm::CheckPage,     &BackForm::ScrollChanged,
                                       &BackForm::ScrollChanged, &BackForm::Minimize,
                                       &BackForm::About,         &BackForm::CloseForm};
  for (size_t i = 0; i < std::size(kServices); ++i)
    if (std::strcmp(name, kServices[i]) == 0)
      return AddService(new MemberService<BackForm>(kServices[i], this, kOperations[i]));
  return Form::CreateService(name);
}

void BackForm::FocusTitle() {
  // The title label takes the focus so that the page field gives it up (and the number
  // pad hides); a label cannot hold it otherwise.
  FocusGroup().SelectMember(title_label_);
  // Has to follow the focus change, because ShowPageNumber writes nothing while the pad is
  // visible.
  ShowPageNumber();
}

bool BackForm::NumberPadShown() const {
  return number_pad_ && number_pad_->IsVisible();
}

const char* BackForm::Title() const {
  return title_label_ ? title_label_->DisplayText() : "";
}

// --- Page area and scroll bars -----------------------------------------------------------

void BackForm::UpdatePageArea() {
  // Starts from the whole screen and takes away what is in use. On a 600 x 800 screen with two
  // 40-pixel panels and only the vertical bar needed, the result is [0, 585) x [40, 760).
  area_.left = 0;
  area_.top = 0;
  area_.right = ScreenWidth;
  area_.bottom = ScreenHeight;
  if (!full_screen_) {
    if (upper_panel_) area_.top = upper_panel_->Height();
    if (bottom_panel_) area_.bottom = ScreenHeight - bottom_panel_->Height();
  }
  // Bars take their strip in full screen too; only the panels are left out there.
  if (vscroll_ && vscroll_->Page() < vscroll_->Range()) area_.right -= kBarSize;
  if (hscroll_ && hscroll_->Page() < hscroll_->Range()) area_.bottom -= kBarSize;
}

void BackForm::UpdateScrollBars() {
  if (!reader_) return;
  // This already takes off the bars needed under the old ranges, so the loop below changes area_
  // only when the need for a bar flips.
  UpdatePageArea();
  const int32_t width = reader_->ContentWidth();
  const int32_t height = reader_->ContentHeight();
  // Showing one bar narrows the area, which may call for the other one.
  for (int round = 0; round < 4; ++round) {
    // With a 600 x 800 area and 590 x 900 content, the first pass adds the vertical bar and leaves
    // 585 columns. The second then adds the horizontal bar, and the third changes nothing and ends
    // the loop. The limit of four passes bounds the work in any case.
    bool changed = false;
    if (hscroll_) {
      const bool before = hscroll_->Page() < hscroll_->Range();
      hscroll_->SetRangePage(width, area_.Width());
      const bool after = hscroll_->Page() < hscroll_->Range();
      if (after != before) {
        area_.bottom += after ? -kBarSize : kBarSize;
        changed = true;
      }
    }
    if (vscroll_) {
      const bool before = vscroll_->Page() < vscroll_->Range();
      vscroll_->SetRangePage(height, area_.Height());
      const bool after = vscroll_->Page() < vscroll_->Range();
      if (after != before) {
        area_.right += after ? -kBarSize : kBarSize;
        changed = true;
      }
    }
    if (!changed) break;
  }
  Invalidate();
}

void BackForm::Repaint() {
  ShowPageNumber();
  // Rect takes an origin and a size, while area_ holds edges, hence Width() and Height() here.
  InvalidateRect(Rect(area_.left, area_.top, area_.Width(), area_.Height()));
}

void BackForm::RepaintContent(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Moves a rectangle from content pixels to screen pixels and keeps it inside the page area. With
  // the area at 0 and the bar at 500, content x 700 lands on screen x 200. The sums are 64-bit so
  // that large offsets cannot overflow.
  const int64_t left = std::max<int64_t>(
      area_.left + static_cast<int64_t>(x) - (hscroll_ ? hscroll_->Position() : 0), area_.left);
  const int64_t top = std::max<int64_t>(
      area_.top + static_cast<int64_t>(y) - (vscroll_ ? vscroll_->Position() : 0), area_.top);
  const int64_t right = std::min<int64_t>(left + width, area_.right);
  const int64_t bottom = std::min<int64_t>(top + height, area_.bottom);
  // What is scrolled out of view ends up with no width or height and needs no repaint.
  if (right <= left || bottom <= top) return;
  InvalidateRect(Rect(static_cast<int32_t>(left), static_cast<int32_t>(top),
                      static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)));
}

void BackForm::ShowPageNumber() {
  // While the pad is visible the field holds a number being typed, which must not be overwritten.
  if (!page_edit_ || !reader_ || NumberPadShown()) return;
  // Room for any int32_t: at most 11 characters with the sign, plus the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", reader_->PageNumber());
  page_edit_->SetText(text);
}

ScrollBarState BackForm::ScrollBar(ScrollAxis axis) const {
  const quillet::ScrollBar* bar = Bar(axis);
  ScrollBarState state;
  // Without such a bar the caller gets the default state.
  if (bar) {
    state.position = bar->Position();
    state.range = bar->Range();
    state.page = bar->Page();
  }
  return state;
}

void BackForm::SetScrollPosition(ScrollAxis axis, int32_t position) {
  if (quillet::ScrollBar* bar = Bar(axis)) bar->SetPosition(position);
}

void BackForm::ResetScrollBars() {
  // Only the ranges change here; area_ keeps its old size until UpdatePageArea or UpdateScrollBars
  // runs.
  for (quillet::ScrollBar* bar : {vscroll_, hscroll_})
    if (bar) bar->SetRangePage(1, 1);
}

bool BackForm::AnyBarNeeded() const {
  return (vscroll_ && vscroll_->Page() < vscroll_->Range()) ||
         (hscroll_ && hscroll_->Page() < hscroll_->Range());
}

void BackForm::EnableReflowCommand(bool enabled) {
  CommandTable* table = CommandTable::Instance();
  Command* reflow = table ? table->Find("Reflow") : nullptr;
  if (!reflow) return;
  if (enabled) {
    reflow->Enable();
  } else {
    // Shown released first: a release here would call back into the opening Reader.
    reflow->SetPressedQuietly(false);
    // With the pressed flag already down, Disable has nothing to release and only redraws the
    // icon.
    reflow->Disable();
  }
}

void BackForm::ShowReflowPressed(bool pressed) {
  CommandTable* table = CommandTable::Instance();
  // Changes the flag and the icon only; a normal press or release would call Reader::SetReflow
  // again.
  if (Command* reflow = table ? table->Find("Reflow") : nullptr) reflow->SetPressedQuietly(pressed);
}

void BackForm::ShowScaleList(const std::vector<int32_t>& dpis, int32_t selected) {
  if (task_bar_) task_bar_->ShowScaleList(dpis, selected);
}

// --- Painting -------------------------------------------------------------------------

void BackForm::Draw() {
  Form::Draw();
  if (!reader_) return;
  Surface* surface = Surface::Current();
  if (!surface || !surface->Pixels()) return;

  // Only the part of the page area inside the clip: children painted over the area (the
  // number pad) keep their pixels.
  const Rect clip = surface->Clip();
  PageArea part = area_;
  // From here on part is the overlap of the page area and the clip, in screen pixels.
  part.left = std::max<int32_t>(part.left, clip.origin.x);
  part.top = std::max<int32_t>(part.top, clip.origin.y);
  part.right = std::min<int32_t>(part.right, clip.origin.x + clip.size.width);
  part.bottom = std::min<int32_t>(part.bottom, clip.origin.y + clip.size.height);
  if (part.right <= part.left || part.bottom <= part.top) return;

  const PageImage* page = reader_->Page();
  PresentTarget target;
  // The pixels start at surface position (0, 0), so the bounds in target and the marks below are
  // given in surface coordinates.
  target.pixels = reinterpret_cast<uint16_t*>(surface->PixelAddress(0, 0));
  target.pitch = surface->Pitch();
  target.left = part.left;
  target.top = part.top;
  target.right = part.right;
  target.bottom = part.bottom;
  // When the clip starts inside the area, reading must start as much further into the page. A bar
  // position of 100 and a clip 40 pixels into the area give sx 140; without the second term the
  // page would appear shifted in partial repaints.
  const int32_t sx = (hscroll_ ? hscroll_->Position() : 0) + (part.left - area_.left);
  const int32_t sy = (vscroll_ ? vscroll_->Position() : 0) + (part.top - area_.top);

  const PageTone tone = night_mode_ ? PageTone::kNight : PageTone::kDay;
  // The sources are tried in order: the reflowed buffer, the colour plane unless gray mode is on,
  // then the ink plane. A document page with none of them gets the placeholder, and with no pages
  // at all the area is filled black.
  if (reader_->IsReflow() && reader_->ReflowBuffer()) {
    PresentGray(target, reader_->ReflowBuffer(), reader_->ReflowStride(), reader_->ReflowRows(), sx,
                sy, false, tone);
  } else if (page && !gray_mode_ && !page->colour.empty()) {
    PresentColour(target, page->colour.data(), page->colourWidth, page->colourHeight, sx, sy, true,
                  tone);
  } else if (page && !page->ink.empty()) {
    PresentGray(target, page->ink.data(), page->width, page->height, sx, sy, true, tone);
  } else if (reader_->PageCount() > 0) {
    DrawPlaceholder(*surface, part);
  } else {
    surface->SetFillColor(Color(0, 0, 0));
    surface->FillRect(Rect(part.left, part.top, part.right - part.left, part.bottom - part.top));
  }
  // A marked search hit: inverted over what was just drawn.
  const int32_t originX = area_.left - (hscroll_ ? hscroll_->Position() : 0);
  const int32_t originY = area_.top - (vscroll_ ? vscroll_->Position() : 0);
  for (const ContentRect& r : reader_->MarkRects())
    InvertRect(target, originX + r.x, originY + r.y, r.width, r.height);
  if (ViewerApplication* app = ViewerApplication::Instance())
    app->MarkActivity("Paint", ActivityMode::kOther);
}

void BackForm::DrawPlaceholder(Surface& surface, const PageArea& part) {
  // A page of the document that could not be decoded: a plain sheet naming it, so that the
  // reader sees where the book is and pages on.
  surface.SetFillColor(Color(128, 128, 128));
  surface.FillRect(Rect(part.left, part.top, part.right - part.left, part.bottom - part.top));
  // The sheet is placed from the whole area_, while the gray ground above fills only the clipped
  // part. Measuring it from part would move the sheet and its text with each partial repaint.
  const Rect sheet(area_.left + 12, area_.top + 12, area_.Width() - 24, area_.Height() - 24);
  surface.SetFillColor(Color(247, 248, 250));
  surface.FillRect(sheet);
  GraphicsRegistry* graphics = GraphicsRegistry::Current();
  // A font that is not found only drops its own line of text.
  Font* bold = graphics ? AsFont(graphics->FindFont("Bold12")) : nullptr;
  Font* plain = graphics ? AsFont(graphics->FindFont("Sans10")) : nullptr;
  char heading[48];
  // CurrentPage counts from 0, the heading from 1.
  std::snprintf(heading, sizeof heading, "Page %d", reader_->CurrentPage() + 1);
  surface.SetTextColor(Color(31, 42, 54));
  const int32_t middle = sheet.origin.y + sheet.size.height / 2;
  if (bold)
    bold->DrawTextInRect(Rect(sheet.origin.x, middle - 24, sheet.size.width, 20), heading, taCenter,
                         false);
  surface.SetTextColor(Color(94, 107, 120));
  if (plain)
    plain->DrawTextInRect(Rect(sheet.origin.x + 8, middle, sheet.size.width - 16, 40),
                          "This page could not be decoded.", taCenter, true);
}

// --- Keys and the stylus ------------------------------------------------------------------

const char* BackForm::KeyName(int32_t key, bool scrolled) {
  // The names ending in S are used while a scroll bar is needed, so one key can be bound to
  // scrolling on a large page and to something else on a page that fits.
  switch (key) {
    case 38:
      return scrolled ? "UpArrowS" : "UpArrow";
    case 40:
      return scrolled ? "DownArrowS" : "DownArrow";
    case 37:
      return scrolled ? "LeftArrowS" : "LeftArrow";
    case 39:
      return scrolled ? "RightArrowS" : "RightArrow";
    case 13:
      return scrolled ? "ReturnS" : "Return";
    default:
      return nullptr;
  }
}

bool BackForm::KeyDown(int32_t key) {
  // An open pad takes the keys. Escape closes it by moving the focus away, which drops the typed
  // digits and shows the current page number again.
  if (NumberPadShown()) {
    if (key == kKeyEscape) {
      FocusTitle();
      return true;
    }
    return Form::KeyDown(key);
  }
  if (reader_ && (key == kKeyPadPlus || key == kKeyPadMinus)) {
    // Plus multiplies the resolution by 3/2 and minus by 2/3: 150 becomes 225 and returns to 150.
    // Fractions are dropped, so minus turns 100 into 66. The 64-bit type keeps the multiplication
    // from overflowing.
    const int64_t dpi = reader_->DisplayResolution();
    reader_->SetDisplayResolution(
        static_cast<int32_t>(key == kKeyPadPlus ? dpi * 3 / 2 : dpi * 2 / 3));
  }
  const char* name = KeyName(key, AnyBarNeeded());
  // Plus and minus have no key name, so after zooming they still reach the base form.
  if (!name) return Form::KeyDown(key);
  ViewerApplication* app = ViewerApplication::Instance();
  CommandTable* table = CommandTable::Instance();
  Command* command = app && table ? table->Find(app->BoundCommand(name)) : nullptr;
  // A named key counts as handled even when its command is missing or disabled, so the base form
  // does not see it.
  if (!command || !command->IsEnabled()) return true;
  // A repeating command is pressed here and let go in KeyUp; further key-downs are ignored by
  // Press while it is held. Any other command works as a switch, where the next key-down releases
  // it.
  if (command->IsRepeating() || !command->IsPressed())
    command->Press();
  else
    command->Release();
  return true;
}

bool BackForm::KeyUp(int32_t key) {
  if (NumberPadShown()) return Form::KeyUp(key);
  const char* plain = KeyName(key, false);
  if (!plain) return Form::KeyUp(key);
  ViewerApplication* app = ViewerApplication::Instance();
  CommandTable* table = CommandTable::Instance();
  if (!app || !table) return true;
  // Both names are tried because the need for scroll bars may have changed since the key went
  // down, for example through a page turn. Looking up only the current name could leave the other
  // command pressed. Release does nothing for a command that is not pressed.
  for (const char* name : {plain, KeyName(key, true)}) {
    Command* command = table->Find(app->BoundCommand(name));
    if (command && command->IsRepeating() && command->IsEnabled()) command->Release();
  }
  return true;
}

bool BackForm::KeyChar(int32_t key) {
  // Characters reach the page field while it is edited; otherwise keys act through their
  // key-down only (a character from the action key must not toggle reflow again).
  if (NumberPadShown()) return Form::KeyChar(key);
  return false;
}

bool BackForm::StylusUp(const InputEvent& event) {
  // Stored before the children get the event, so LastTap is current even when a control handles
  // the tap.
  last_tap_ = event.Position();
  if (Form::StylusUp(event)) return true;
  if (CapturedChild()) return false;
  // On a screen 800 pixels high, taps with y from 30 to 770 can open the menu.
  if (event.y < kMenuMargin || event.y > ScreenHeight - kMenuMargin) return false;
  if (NumberPadShown()) return false;
  ShowFieldMenu(last_tap_);
  return true;
}

void BackForm::ShowFieldMenu(const Point& point) {
  ViewerApplication* app = ViewerApplication::Instance();
  if (auto* menu = dynamic_cast<FieldMenu*>(app ? app->FieldMenuForm() : nullptr))
    menu->ShowAtPoint(point);
}

void BackForm::Hidden() {
  Form::Hidden();
  // Hiding this form shuts the desktop down, so it cannot be hidden just for a moment.
  if (Desktop* desktop = Desktop::Current()) desktop->ShutDown();
}

// --- Services ---------------------------------------------------------------------------

void BackForm::CheckPage() {
  // The number is read before the focus leaves the field, which shows the page again.
  const std::string typed = page_edit_ ? page_edit_->Text() : "";
  FocusTitle();
  if (!reader_) return;
  char* end = nullptr;
  const long n = std::strtol(typed.c_str(), &end, 10);
  // Numbers are typed from 1 and pages addressed from 0: in a document of 10 pages "10" goes to
  // index 9. An empty field, "0" or "11" goes nowhere, and the current number is put back.
  if (end != typed.c_str() && n >= 1 && n <= reader_->PageCount())
    reader_->GoToPage(static_cast<int32_t>(n - 1), true);
  ShowPageNumber();
}

void BackForm::ScrollChanged() {
  // The bars keep the positions and Draw reads them from there, so a repaint is all a scroll
  // needs.
  InvalidateRect(Rect(area_.left, area_.top, area_.Width(), area_.Height()));
}

void BackForm::Minimize() {
  if (HostApplication* host = HostApplication::Instance()) host->Minimize();
}

void BackForm::About() {
  if (Desktop* desktop = Desktop::Current())
    if (Form* about = desktop->FindForm("AboutDialog", nullptr)) about->Open();
}

void BackForm::CloseForm() {
  RequestClose();
}

// --- Documents and modes ------------------------------------------------------------------

bool BackForm::OpenFile(const char* path, const char* name) {
  std::string title = name ? name : "";
  // A name of 20 characters stays whole; one of 25 keeps its first 20 and shows 23 with the dots.
  if (title.size() > kTitleLength) title = title.substr(0, kTitleLength) + "...";
  if (title_label_) title_label_->SetCaption(title.c_str());
  if (page_edit_) page_edit_->SetReadOnly(false);
  ViewerApplication* app = ViewerApplication::Instance();
  // Must come before Open, while the Reader still describes the document being left.
  if (app && app->History() && reader_) app->History()->UpdateFromReader(*reader_);
  if (!reader_) return false;
  const bool opened = reader_->Open(path, name);
  if (app) app->UpdateContents();
  // Runs after a failed open as well, so the label follows whatever count the Reader then reports.
  if (page_label_) page_label_->FormatCaption(page_format_.c_str(), reader_->PageCount());
  ShowPageNumber();
  return opened;
}

void BackForm::SetGrayMode(bool gray) {
  if (gray == gray_mode_) return;
  gray_mode_ = gray;
  if (!reader_) return;
  const PageImage* page = reader_->Page();
  // A page without a colour plane has to be fetched again. gray_mode_ is already false at this
  // point, so IsColourMode answers true if the Reader asks during the call.
  if (!gray && page && page->colour.empty()) reader_->GoToPage(reader_->CurrentPage(), false);
  reader_->Reload(-1, -1, false, true);
}

void BackForm::SetNightMode(bool on) {
  if (on == night_mode_) return;
  night_mode_ = on;
  if (ViewerApplication* app = ViewerApplication::Instance()) {
    Settings& settings = app->GetSettings();
    // The file is written only when the stored value differs, so applying a setting that was just
    // read does not write it back.
    if (settings.night_mode != on) {
      settings.night_mode = on;
      settings.WriteSettings(app->SettingsPath().c_str());
    }
  }
  InvalidateRect(Rect(area_.left, area_.top, area_.Width(), area_.Height()));
}

void BackForm::Resized() {
  Form::Resized();
  ScreenSurface* screen = ScreenSurface::Screen();
  if (!screen || (screen->Width() == ScreenWidth && screen->Height() == ScreenHeight)) return;
  // A turn swaps the sizes itself before the screen turns; anything else is a new screen.
  ScreenWidth = screen->Width();
  ScreenHeight = screen->Height();
  UpdatePageArea();
  if (reader_) reader_->ViewResized();
  Invalidate();
}

void BackForm::SetLandscape(bool on) {
  if (on == landscape_) return;
  // Swapped before the screen turns: if turning it resizes this form, Resized finds matching sizes
  // and returns, leaving the layout to the Reload below.
  std::swap(ScreenWidth, ScreenHeight);
  landscape_ = on;
  // The form follows the turned screen before the page is laid out for its new area.
  if (ScreenSurface* screen = ScreenSurface::Screen()) screen->SetOrientation(on ? 1 : 0);
  UpdatePageArea();
  if (reader_) reader_->Reload(-1, -1, false, true);
  Invalidate();
}

void BackForm::ToggleFullScreen() {
  // Flipped before UpdatePageArea, which goes by this flag and not by whether the panels are
  // visible.
  full_screen_ = !full_screen_;
  for (Window* panel : {bottom_panel_, upper_panel_}) {
    if (!panel) continue;
    if (full_screen_)
      panel->Hide();
    else
      panel->Show();
  }
  UpdatePageArea();
  // The area has to be up to date first, since the Reader lays the page out for the size this form
  // reports.
  if (reader_) reader_->Reload(-1, -1, false, true);
  Invalidate();
}

}  // namespace quillet
