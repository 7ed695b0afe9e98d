/*
 * Implements the recording view's scroll bars and whole-file reading and writing for tests.
 * UpdateScrollBars, SetScrollPosition and SetBar all end in Clamp, so a position stored through
 * them lies within its bar's limits. The first also logs its name in calls, which Count searches.
 */
#include "tests/viewer/ViewerTestSupport.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quillet::test {

void RecordingView::Clamp(ScrollBarState& bar) {
  // The last position shows the final page: range 1000 with page 280 stops at 720. Content smaller
  // than the page gives a negative difference, which is raised to 0.
  bar.position = std::clamp(bar.position, 0, std::max(bar.range - bar.page, 0));
}

void RecordingView::UpdateScrollBars() {
  calls.push_back("UpdateScrollBars");
  if (reader_ == nullptr) return;
  horizontal_.range = std::max(reader_->ContentWidth(), 1);
  horizontal_.page = width_;
  vertical_.range = std::max(reader_->ContentHeight(), 1);
  vertical_.page = height_;
  Clamp(horizontal_);
  Clamp(vertical_);
}

void RecordingView::SetScrollPosition(ScrollAxis axis, int32_t position) {
  ScrollBarState& bar = Bar(axis);
  bar.position = position;
  Clamp(bar);
}

void RecordingView::ResetScrollBars() {
  calls.push_back("ResetScrollBars");
  horizontal_ = ScrollBarState{};
  vertical_ = ScrollBarState{};
}

void RecordingView::SetBar(ScrollAxis axis, int32_t range, int32_t page, int32_t position) {
  ScrollBarState& bar = Bar(axis);
  bar = ScrollBarState{position, range, page};
  Clamp(bar);
}

int32_t RecordingView::Count(const std::string& call) const {
  return static_cast<int32_t>(std::count(calls.begin(), calls.end(), call));
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file yields an empty string here, not nullopt.
  text << in.rdbuf();
  return text.str();
}

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

}  // namespace quillet::test
