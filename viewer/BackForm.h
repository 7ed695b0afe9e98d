// The main form: the title, the page field, the page area with its scroll bars, the
// panels around it and the number pad of the page field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/widgets/EditBox.h"
#include "toolkit/windows/Form.h"
#include "viewer/ReaderView.h"

namespace quillet {

class Label;
class Reader;
class ScrollBar;
class TaskBar;

// An edit box that shows the number pad while it has the focus.
class PageEdit : public EditBox {
 public:
  PageEdit(Frame* parent, const DescriptionNode& node);
  void SelectedChanged(bool selected) override;
  // The number pad shown and hidden with the focus (process-wide; may be null).
  static void SetNumberPad(Window* pad);
  static Window* NumberPad();
};

// The page area is [left, right) x [top, bottom) in screen pixels.
struct PageArea {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

class BackForm : public Form, public ReaderView {
 public:
  // Scroll bar thickness the page area gives up for each bar that is needed.
  static constexpr int32_t kBarSize = 15;
  // Taps this close to the top or bottom of the screen do not open the field menu.
  static constexpr int32_t kMenuMargin = 30;
  // Longest title shown whole; longer ones are cut to it and "..." added.
  static constexpr size_t kTitleLength = 20;

  explicit BackForm(const DescriptionNode& node);
  ~BackForm() override;

  // Builds the form from its description, then sets up its named controls.
  void Load(const DescriptionNode& node) override;
  Service* CreateService(const char* name) override;
  // The page area from the Reader's buffers; the controls draw the rest.
  void Draw() override;
  bool KeyDown(int32_t key) override;
  bool KeyUp(int32_t key) override;
  bool KeyChar(int32_t key) override;
  bool StylusUp(const InputEvent& event) override;
  void Hidden() override;
  // The screen took a new size: the page area follows and the page is laid out again.
  void Resized() override;

  // The number pad is about to be destroyed: the form and the page field stop using it.
  void ForgetNumberPad();

  // The Reader the form shows (borrowed; null: the page area is left alone).
  void SetReader(Reader* reader) { reader_ = reader; }
  Reader* GetReader() const { return reader_; }

  // Opens the document at path, titled with name (cut to 20 characters and "...").
  // False when it cannot be opened: the page area is black, the title keeps the name.
  bool OpenFile(const char* path, const char* name);

  // Display modes.
  void SetGrayMode(bool gray);
  // Night mode: the page shown with light ink on a dark ground; kept in the settings file.
  void SetNightMode(bool on);
  bool IsNightMode() const { return night_mode_; }
  void SetLandscape(bool on);
  void ToggleFullScreen();

  // Services.
  void CheckPage();
  void ScrollChanged();
  void Minimize();
  void About();
  void CloseForm();

  // Opens the field menu at a point of the page area (logical screen pixels).
  void ShowFieldMenu(const Point& point);

  // ReaderView
  int32_t PageAreaWidth() const override { return area_.Width(); }
  int32_t PageAreaHeight() const override { return area_.Height(); }
  void UpdatePageArea() override;
  void UpdateScrollBars() override;
  void Repaint() override;
  void RepaintContent(int32_t x, int32_t y, int32_t width, int32_t height) override;
  ScrollBarState ScrollBar(ScrollAxis axis) const override;
  void SetScrollPosition(ScrollAxis axis, int32_t position) override;
  void ResetScrollBars() override;
  bool IsColourMode() const override { return !gray_mode_; }
  void ForceGrayMode() override { gray_mode_ = true; }
  void EnableReflowCommand(bool enabled) override;
  void ShowReflowPressed(bool pressed) override;
  void ShowScaleList(const std::vector<int32_t>& dpis, int32_t selected) override;

  const PageArea& Area() const { return area_; }
  bool IsGrayMode() const { return gray_mode_; }
  bool IsLandscape() const { return landscape_; }
  bool IsFullScreen() const { return full_screen_; }
  const Point& LastTap() const { return last_tap_; }
  bool NumberPadShown() const;
  // The title the label shows.
  const char* Title() const;
  Label* TitleLabel() const { return title_label_; }
  Label* PageLabel() const { return page_label_; }
  PageEdit* PageField() const { return page_edit_; }
  TaskBar* Tasks() const { return task_bar_; }
  quillet::ScrollBar* Bar(ScrollAxis axis) const {
    return axis == ScrollAxis::kVertical ? vscroll_ : hscroll_;
  }

 private:
  // Key name of a key code ("DownArrow", or "DownArrowS" with scrolled), null for others.
  static const char* KeyName(int32_t key, bool scrolled);
  bool AnyBarNeeded() const;
  void ShowPageNumber();
  void DrawPlaceholder(Surface& surface, const PageArea& area);
  void FocusTitle();

  Reader* reader_ = nullptr;
  Label* title_label_ = nullptr;
  Label* page_label_ = nullptr;
  PageEdit* page_edit_ = nullptr;
  quillet::ScrollBar* vscroll_ = nullptr;
  quillet::ScrollBar* hscroll_ = nullptr;
  Window* bottom_panel_ = nullptr;
  Window* upper_panel_ = nullptr;
  Window* number_pad_ = nullptr;
  TaskBar* task_bar_ = nullptr;
  std::string page_format_;
  PageArea area_;
  bool gray_mode_ = true;
  bool landscape_ = false;
  bool full_screen_ = false;
  bool night_mode_ = false;
  Point last_tap_;
};

}  // namespace quillet
