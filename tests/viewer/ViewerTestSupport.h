#pragma once

// A recording ReaderView and small file helpers for the viewer tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "viewer/Reader.h"
#include "viewer/ReaderView.h"

namespace quillet::test {

// Keeps the bars and modes a main form would keep and records every request. The page area
// has a fixed size that tests set; UpdateScrollBars sizes the bars to the Reader's content
// and clamps the positions as a scroll bar does.
class RecordingView : public ReaderView {
 public:
  RecordingView(int32_t width = 240, int32_t height = 280) : width_(width), height_(height) {}

  // The Reader whose content size UpdateScrollBars reads (none: bars keep their sizes).
  void Attach(const Reader* reader) { reader_ = reader; }

  int32_t PageAreaWidth() const override { return width_; }
  int32_t PageAreaHeight() const override { return height_; }
  void UpdatePageArea() override { calls.push_back("UpdatePageArea"); }
  void UpdateScrollBars() override;
  void Repaint() override { calls.push_back("Repaint"); }
  void RepaintContent(int32_t x, int32_t y, int32_t width, int32_t height) override {
    calls.push_back("RepaintContent");
    repainted.push_back(ContentRect{x, y, width, height});
  }
  ScrollBarState ScrollBar(ScrollAxis axis) const override { return Bar(axis); }
  void SetScrollPosition(ScrollAxis axis, int32_t position) override;
  void ResetScrollBars() override;
  bool IsColourMode() const override { return colour; }
  void ForceGrayMode() override {
    colour = false;
    calls.push_back("ForceGrayMode");
  }
  void EnableReflowCommand(bool enabled) override { reflow_enabled = enabled; }
  void ShowReflowPressed(bool pressed) override { reflow_pressed = pressed; }
  void ShowScaleList(const std::vector<int32_t>& dpis, int32_t selected) override {
    scale_list = dpis;
    scale_selected = selected;
  }

  // Sets a bar directly (scroll tests without a document).
  void SetBar(ScrollAxis axis, int32_t range, int32_t page, int32_t position);
  int32_t Position(ScrollAxis axis) const { return Bar(axis).position; }
  int32_t Count(const std::string& call) const;

  std::vector<std::string> calls;
  std::vector<ContentRect> repainted;  // what RepaintContent was given
  bool colour = false;
  std::optional<bool> reflow_enabled;
  std::optional<bool> reflow_pressed;
  std::vector<int32_t> scale_list;
  int32_t scale_selected = -2;

 private:
  const ScrollBarState& Bar(ScrollAxis axis) const {
    return axis == ScrollAxis::kHorizontal ? horizontal_ : vertical_;
  }
  ScrollBarState& Bar(ScrollAxis axis) {
    return axis == ScrollAxis::kHorizontal ? horizontal_ : vertical_;
  }
  static void Clamp(ScrollBarState& bar);

  int32_t width_;
  int32_t height_;
  const Reader* reader_ = nullptr;
  ScrollBarState horizontal_;
  ScrollBarState vertical_;
};

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);
// Writes text to path (replacing it); false on failure.
bool WriteFile(const std::filesystem::path& path, const std::string& text);

}  // namespace quillet::test
