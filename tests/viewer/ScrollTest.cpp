// Line steps, view jumps and the jump band against a recording view, and the page history
// that PageBack walks.
#include <gtest/gtest.h>

#include <vector>

#include "tests/viewer/ViewerTestSupport.h"
#include "viewer/History.h"
#include "viewer/PageHistory.h"
#include "viewer/Reader.h"
#include "viewer/Settings.h"

namespace quillet {
namespace {

using test::RecordingView;
constexpr ScrollAxis kH = ScrollAxis::kHorizontal;
constexpr ScrollAxis kV = ScrollAxis::kVertical;

// A Reader without a document over a 240 x 280 view whose bars the test sets.
struct ScrollFixture {
  RecordingView view{240, 280};
  Settings settings;
  HistoryList history;
  Reader reader{view, settings, history, nullptr};
};

struct Step {
  ScrollOutcome outcome;
  int32_t position;  // after the step
};

void ExpectSteps(ScrollFixture& f, ScrollAxis axis, ScrollOutcome (Reader::*step)(ScrollDirection),
                 ScrollDirection direction, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((f.reader.*step)(direction), steps[i].outcome);
    EXPECT_EQ(f.view.Position(axis), steps[i].position);
  }
}

TEST(ScrollTest, LineStepsChainPagingAtTheTopAndBottom) {
  ScrollFixture f;
  f.view.SetBar(kV, 700, 280, 6);
  ExpectSteps(f, kV, &Reader::ScrollStep, ScrollDirection::kUp,
              {{ScrollOutcome::kMoved, 2},
               {ScrollOutcome::kMoved, 0},
               {ScrollOutcome::kPressPageUp, 0},
               {ScrollOutcome::kPressPageUp, 0}});
  f.view.SetBar(kV, 700, 280, 414);
  ExpectSteps(f, kV, &Reader::ScrollStep, ScrollDirection::kDown,
              {{ScrollOutcome::kMoved, 418},
               {ScrollOutcome::kMoved, 420},
               {ScrollOutcome::kPressPageDown, 420}});
}

TEST(ScrollTest, LeftStepStopsAtTheEdgeThenWraps) {
  ScrollFixture f;
  f.view.SetBar(kH, 600, 240, 8);
  ExpectSteps(f, kH, &Reader::ScrollStep, ScrollDirection::kLeft,
              {{ScrollOutcome::kMoved, 4},
               {ScrollOutcome::kMoved, 0},
               {ScrollOutcome::kRelease, 0},  // held: stops here
               {ScrollOutcome::kMoved, 360},  // pressed again: the right edge
               {ScrollOutcome::kMoved, 356},
               {ScrollOutcome::kMoved, 352}});
  // Moving away clears the edge: the next arrival stops again.
  f.view.SetBar(kH, 600, 240, 4);
  ExpectSteps(f, kH, &Reader::ScrollStep, ScrollDirection::kLeft,
              {{ScrollOutcome::kMoved, 0}, {ScrollOutcome::kRelease, 0}});
}

TEST(ScrollTest, RightStepStopsAtTheEdgeThenWraps) {
  ScrollFixture f;
  f.view.SetBar(kH, 600, 240, 354);
  ExpectSteps(f, kH, &Reader::ScrollStep, ScrollDirection::kRight,
              {{ScrollOutcome::kMoved, 358},
               {ScrollOutcome::kMoved, 360},
               {ScrollOutcome::kRelease, 360},
               {ScrollOutcome::kMoved, 0},
               {ScrollOutcome::kMoved, 4}});
}

TEST(ScrollTest, VerticalJumpsMoveOneViewAndChainAtTheEnds) {
  ScrollFixture f;
  f.view.SetBar(kV, 1000, 280, 0);
  ExpectSteps(f, kV, &Reader::JumpStep, ScrollDirection::kDown,
              {{ScrollOutcome::kMoved, 280},
               {ScrollOutcome::kMoved, 560},
               {ScrollOutcome::kMoved, 720},  // 840 is past the end
               {ScrollOutcome::kPressPageDown, 720}});
  ExpectSteps(f, kV, &Reader::JumpStep, ScrollDirection::kUp,
              {{ScrollOutcome::kMoved, 440},
               {ScrollOutcome::kMoved, 160},
               {ScrollOutcome::kMoved, 0},  // below one view and 3: to the start
               {ScrollOutcome::kPressPageUp, 0}});
  // Within 3 pixels of the end a jump goes to the end.
  f.view.SetBar(kV, 1000, 280, 718);
  EXPECT_EQ(f.reader.JumpStep(ScrollDirection::kDown), ScrollOutcome::kMoved);
  EXPECT_EQ(f.view.Position(kV), 720);
}

TEST(ScrollTest, HorizontalJumpsCrossTheBandAndWrap) {
  ScrollFixture f;
  // A band of 600 over a view of 240 takes three steps of 201.
  f.view.SetBar(kH, 600, 240, 0);
  ExpectSteps(f, kH, &Reader::JumpStep, ScrollDirection::kRight,
              {{ScrollOutcome::kMoved, 201},
               {ScrollOutcome::kMoved, 360},
               {ScrollOutcome::kMoved, 0},
               {ScrollOutcome::kMoved, 201}});
  f.view.SetBar(kH, 600, 240, 0);
  ExpectSteps(f, kH, &Reader::JumpStep, ScrollDirection::kLeft,
              {{ScrollOutcome::kMoved, 360},  // from the start: to the band's right end
               {ScrollOutcome::kMoved, 159},
               {ScrollOutcome::kMoved, 0}});
  // A band that fits the view: one step of its whole width.
  f.view.SetBar(kH, 200, 240, 0);
  EXPECT_EQ(f.reader.JumpStep(ScrollDirection::kRight), ScrollOutcome::kMoved);
  EXPECT_EQ(f.view.Position(kH), 0);
}

TEST(ScrollTest, JumpMarksLimitTheBand) {
  ScrollFixture f;
  f.view.SetBar(kH, 1200, 240, 100);
  // Tapping at x 20 with the view at 100 marks page column 120 and brings it to the left.
  f.reader.SetJumpMark(JumpSide::kLeft, 20);
  EXPECT_EQ(f.reader.JumpMark(JumpSide::kLeft), 120);
  EXPECT_EQ(f.view.Position(kH), 120);
  // Tapping at x 200 with the view at 120 marks column 320 and brings it to the view's
  // right edge.
  f.reader.SetJumpMark(JumpSide::kRight, 200);
  EXPECT_EQ(f.reader.JumpMark(JumpSide::kRight), 320);
  EXPECT_EQ(f.view.Position(kH), 80);
  // Band 120..320: one step of 201 would pass its end.
  f.view.SetBar(kH, 1200, 240, 120);
  EXPECT_EQ(f.reader.JumpStep(ScrollDirection::kRight), ScrollOutcome::kMoved);
  EXPECT_EQ(f.view.Position(kH), 120);  // the band's end is in view: back to its start
  f.reader.ClearJumpMark(JumpSide::kRight);
  EXPECT_EQ(f.reader.JumpMark(JumpSide::kRight), -1);
  EXPECT_EQ(f.view.Position(kH), 960);
  // Band 120..1200: 1080 wide, five steps of 217.
  f.view.SetBar(kH, 1200, 240, 120);
  ExpectSteps(f, kH, &Reader::JumpStep, ScrollDirection::kRight,
              {{ScrollOutcome::kMoved, 337}, {ScrollOutcome::kMoved, 554}});
  ExpectSteps(f, kH, &Reader::JumpStep, ScrollDirection::kLeft,
              {{ScrollOutcome::kMoved, 337},
               {ScrollOutcome::kMoved, 120},
               {ScrollOutcome::kMoved, 960}});  // at the left mark: to the band's right end
  f.reader.ClearJumpMark(JumpSide::kLeft);
  EXPECT_EQ(f.view.Position(kH), 0);
}

TEST(PageHistoryTest, BackWalksTheVisitedPages) {
  PageHistory visited;
  int32_t page = -1;
  EXPECT_FALSE(visited.Back(page));
  for (int32_t p : {0, 4, 8}) visited.Add(p);
  ASSERT_TRUE(visited.Back(page));
  EXPECT_EQ(page, 4);
  ASSERT_TRUE(visited.Back(page));
  EXPECT_EQ(page, 0);
  EXPECT_FALSE(visited.Back(page));
  // A new page after going back replaces the entry after the position; the count stays.
  visited.Add(2);
  EXPECT_EQ(visited.Count(), 3);
  EXPECT_EQ(visited.At(1), 2);
  EXPECT_EQ(visited.At(2), 8);
}

TEST(PageHistoryTest, HoldsTheFourteenNewest) {
  PageHistory visited;
  for (int32_t p = 0; p < 20; ++p) visited.Add(p);
  EXPECT_EQ(visited.Count(), 14);
  std::vector<int32_t> back;
  int32_t page = 0;
  while (visited.Back(page)) back.push_back(page);
  const std::vector<int32_t> expected = {18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6};
  EXPECT_EQ(back, expected);
}

}  // namespace
}  // namespace quillet
