// A bar that shows a filled proportion and a formatted text.
#pragma once

#include <cstdint>

#include "toolkit/runtime/String.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/Window.h"

namespace quillet {

// Shows position out of total as a filled part of its width and as the text
// its format makes of (position, total), printf-style. The window caption
// holds the format (borrowed); the default is "%d%%".
class ProgressBar : public Window {
 public:
  static constexpr const char* kDefaultFormat = "%d%%";

  // x, y, width in the parent's client area; the height comes from the look.
  // format is borrowed (null: the default).
  ProgressBar(Frame* parent, int x, int y, int width, const char* format = nullptr);
  // Values x, y, width [format].
  ProgressBar(Frame* parent, const DescriptionNode& node);
  ~ProgressBar() override;

  void SetPlacement(const DescriptionNode& node) override;
  // The height follows the look's Height.
  void LookChanged() override;

  // Each does nothing when unchanged, else stores and updates.
  void SetTotal(int32_t total);
  void SetPosition(int32_t position);
  // Formats the text from (position, total) and repaints.
  void UpdateText();

  int32_t Total() const { return total_; }
  int32_t Position() const { return position_value_; }
  const char* Text() const { return text_.Text() ? text_.Text() : ""; }
  // Filled width in pixels for the current values and width.
  int FillWidth() const;

 private:
  int32_t total_ = 100;
  int32_t position_value_ = 0;
  String text_;
};

// Look class "ProgressBar": "Height" (rows of one slice of the bitmap; a
// look with a bitmap and no Height takes half the bitmap's height). The
// bitmap's upper slice is the empty track, the lower one the filled bar,
// each drawn with end caps of a third of the bitmap's width. Opaque.
class ProgressBarLook : public Look {
 public:
  explicit ProgressBarLook(const LookState& defaults);
  ProgressBarLook(const ProgressBarLook& other) = default;

  bool SetProperty(const DescriptionNode& entry) override;
  void Loaded(const DescriptionNode& entry) override;
  void Paint(Window& window) override;

  int Height() const { return height_; }

 private:
  int16_t height_ = 0;
};

}  // namespace quillet
