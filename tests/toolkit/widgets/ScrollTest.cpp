// Scroll bars (range, page, position, thumb, arrows, track, dragging,
// showing) and scroll frames kept in step with them, joined from
// descriptions or code.
#include <gtest/gtest.h>

#include "tests/toolkit/widgets/WidgetTestSupport.h"
#include "toolkit/widgets/Button.h"
#include "toolkit/widgets/ImageButtons.h"
#include "toolkit/widgets/Panel.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "toolkit/windows/LookRegistry.h"

namespace quillet::test {
namespace {

// Rows of 30 pixels in a 100-pixel viewport: 150 pixels of content.
const char kForms[] =
    "Main: Form (alClient) {\n"
    "  .Style (Test);\n"
    "  Holder: Frame (0, 0, 130, 15) { HBar: ScrollBar (alTop); }\n"
    "  List: Frame (0, 40, 100, 100) {\n"
    "    VBar: ScrollBar (alRight);\n"
    "    Items: ScrollFrame { .ScrollBar (Frame.VBar);\n"
    "      A: Panel (0, 30, alTop); B: Panel (0, 30, alTop); C: Panel (0, 30, alTop);\n"
    "      D: Panel (0, 30, alTop); E: Panel (0, 30, alTop); }\n"
    "  }\n"
    "  Other: Frame (120, 40, 100, 100) {\n"
    "    Rows: ScrollFrame { .Step (10); F: Panel (0, 60, alTop); G: Panel (0, 60, alTop); }\n"
    "    RBar: ScrollBar (alRight) { .ScrollFrame (Rows); .Step (2); }\n"
    "  }\n"
    "}\n";

class ScrollTest : public WidgetTest {};

TEST_F(ScrollTest, ThumbArithmeticAndClampedPosition) {
  Start(kForms);
  Open("Main");
  auto* bar = Find<ScrollBar>("Main.Holder.HBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->Vertical());
  EXPECT_EQ(bar->ButtonSize(), 15);
  EXPECT_EQ(bar->WindowSize(), Size(130, 15));
  EXPECT_EQ(bar->TrackLength(), 100);
  EXPECT_EQ(bar->Range(), 100);
  EXPECT_EQ(bar->Page(), 10);
  // 10 pixels of thumb are raised to the button size.
  EXPECT_EQ(bar->ThumbLength(), 15);
  EXPECT_EQ(bar->ThumbOffset(), 15);
  TimeLog* moves = LogClicks("Main.Holder.HBar");
  bar->SetPosition(90);
  EXPECT_EQ(bar->ThumbOffset(), 15 + 90 * 85 / 90);
  EXPECT_EQ(bar->ThumbOffset(), 100);
  EXPECT_TRUE(bar->AtEnd());
  // Beyond the end: clamped, and no event when the clamped value is the same.
  bar->SetPosition(500);
  EXPECT_EQ(bar->Position(), 90);
  EXPECT_EQ(moves->times.size(), 1u);
  bar->SetPosition(45);
  bar->SetPosition(500);
  EXPECT_EQ(bar->Position(), 90);
  bar->SetPosition(-3);
  EXPECT_EQ(bar->Position(), 0);
  EXPECT_TRUE(bar->AtStart());
  EXPECT_EQ(moves->times.size(), 4u);
  // A smaller range pulls the position back inside.
  bar->SetPosition(80);
  bar->SetRangePage(50, 10);
  EXPECT_EQ(bar->Position(), 40);
  EXPECT_EQ(bar->ThumbLength(), 10 * 100 / 50);
  EXPECT_EQ(bar->ThumbOffset(), 15 + 100 - 20);
  // A page as large as the range: the thumb fills the track.
  bar->SetRangePage(30, 30);
  EXPECT_EQ(bar->ThumbLength(), 100);
  EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ScrollTest, RangeBelowPageDisablesAndHides) {
  Start(kForms);
  Open("Main");
  auto* bar = Find<ScrollBar>("Main.Holder.HBar");
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_TRUE(bar->DecButton()->IsEnabledFlag());
  bar->SetRangePage(5, 10);
  EXPECT_EQ(bar->ThumbLength(), 0);
  EXPECT_FALSE(bar->DecButton()->IsEnabledFlag());
  EXPECT_FALSE(bar->IncButton()->IsEnabledFlag());
  EXPECT_FALSE(bar->IsVisible());
  EXPECT_FALSE(bar->StylusDown(InputEvent::StylusDown(70, 7)));
  bar->SetRangePage(20, 10);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_TRUE(bar->IncButton()->IsEnabledFlag());
  // Without AutoShow the bar stays as it is.
  bar->SetAutoShow(false);
  bar->SetRangePage(5, 10);
  EXPECT_TRUE(bar->IsVisible());
}

// Taps on the track page back or forward (once: the track does not
// repeat); the thumb follows the stylus; the arrows repeat.
TEST_F(ScrollTest, TrackPagingDraggingAndArrows) {
  Start(kForms,
        "stylus down 80 7\nwait 600\nstylus up 80 7\nwait 300\n"   // after the thumb
        "stylus down 20 7\nstylus up 20 7\nwait 300\n"             // before it
        "stylus down 20 7\nwait 10\nstylus move 65 7\nwait 10\n"   // drag by the thumb
        "stylus move 239 7\nwait 10\nstylus up 239 7\nwait 300\n"  // to the end and beyond
        "stylus down 5 7\nwait 400\nstylus up 5 7\nwait 300\n");   // hold the left arrow
  Open("Main");
  auto* bar = Find<ScrollBar>("Main.Holder.HBar");
  EXPECT_NE(dynamic_cast<BitmapButton*>(bar->DecButton()), nullptr);
  EXPECT_EQ(bar->DecButton()->Type(), ButtonType::kRepeat);
  RunUntil(900);
  EXPECT_EQ(bar->Position(), 10);
  RunUntil(1200);
  EXPECT_EQ(bar->Position(), 0);
  RunUntil(1210);
  EXPECT_TRUE(bar->Dragging());
  RunUntil(1220);
  // Grabbed 5 pixels into the thumb: the thumb starts at 60.
  EXPECT_EQ(bar->ThumbOffset(), 60);
  EXPECT_EQ(bar->Position(), 90 * (60 - 15) / 85);
  RunUntil(1230);
  EXPECT_EQ(bar->ThumbOffset(), 100);
  EXPECT_EQ(bar->Position(), 90);
  RunUntil(1540);
  EXPECT_FALSE(bar->Dragging());
  // The left arrow: one step at once, then at 300 and 350 ms.
  RunUntil(1540 + 400);
  EXPECT_EQ(bar->Position(), 90 - 4);
}

// Every look change makes new arrow buttons from the new look.
TEST_F(ScrollTest, LookChangeRebuildsTheArrows) {
  Start(kForms);
  Form* main = Open("Main");
  auto* bar = Find<ScrollBar>("Main.Holder.HBar");
  main->SetStyle(desktop->Looks()->FindSet("Glass"));
  ASSERT_NE(bar->DecButton(), nullptr);
  EXPECT_EQ(dynamic_cast<BitmapButton*>(bar->DecButton()), nullptr);
  EXPECT_EQ(bar->DecButton()->WindowSize(), Size(11, 11));
  EXPECT_EQ(bar->Height(), 11);
  EXPECT_EQ(bar->TrackLength(), 130 - 22);
  EXPECT_EQ(bar->Children().Count(), 2);
  EXPECT_EQ(bar->IncButton()->FormPosition().x - bar->FormPosition().x, 130 - 11);
  // The new arrows still step the position.
  bar->IncButton()->Press();
  EXPECT_EQ(bar->Position(), 1);
  bar->IncButton()->Release();
  main->SetStyle(desktop->Looks()->FindSet("Test"));
  EXPECT_NE(dynamic_cast<BitmapButton*>(bar->DecButton()), nullptr);
  EXPECT_EQ(bar->Children().Count(), 2);
}

TEST_F(ScrollTest, ScrollFrameFollowsItsContent) {
  Start(kForms);
  Open("Main");
  auto* items = Find<ScrollFrame>("Main.List.Items");
  auto* bar = Find<ScrollBar>("Main.List.VBar");
  ASSERT_EQ(items->Bar(), bar);
  EXPECT_TRUE(bar->Vertical());
  EXPECT_EQ(items->WindowSize(), Size(85, 100));
  EXPECT_EQ(items->ContentLength(), 150);
  EXPECT_EQ(bar->Range(), 150);
  EXPECT_EQ(bar->Page(), 100);
  // The bar drives the frame.
  bar->SetPosition(25);
  EXPECT_EQ(items->ScrollOffset(), Point(0, 25));
  EXPECT_EQ(Find<Window>("Main.List.Items.B")->FormPosition(), Point(0, 40 + 30 - 25));
  items->FindService("ScrollForward")->Invoke();
  EXPECT_EQ(items->ScrollOffset(), Point(0, 26));
  bar->ScrollToEnd();
  EXPECT_EQ(items->ScrollOffset(), Point(0, 50));
  // Content shrinks below viewport + offset: the last pixel comes to the bottom.
  Find<Window>("Main.List.Items.E")->Hide();
  EXPECT_EQ(items->ContentLength(), 120);
  EXPECT_EQ(bar->Range(), 120);
  EXPECT_EQ(bar->Page(), 100);
  EXPECT_EQ(items->ScrollOffset(), Point(0, 20));
  EXPECT_EQ(bar->Position(), 20);
  // Content that fits: offset 0, page = range, the bar hidden.
  Find<Window>("Main.List.Items.D")->Hide();
  Find<Window>("Main.List.Items.C")->Hide();
  EXPECT_EQ(items->ContentLength(), 60);
  EXPECT_EQ(items->ScrollOffset(), Point(0, 0));
  EXPECT_EQ(bar->Page(), bar->Range());
  EXPECT_FALSE(bar->IsVisible());
  Find<Window>("Main.List.Items.C")->Show();
  Find<Window>("Main.List.Items.D")->Show();
  EXPECT_TRUE(bar->IsVisible());
  // Hiding the frame hides its bar; showing it shows the bar again.
  items->Hide();
  EXPECT_FALSE(bar->IsVisible());
  items->Show();
  EXPECT_TRUE(bar->IsVisible());
}

// A vertical bar pages and drags along y, and its frame follows.
TEST_F(ScrollTest, VerticalBarDrivesItsFrame) {
  Start(kForms,
        "stylus down 92 120\nstylus up 92 120\nwait 300\n"
        "stylus down 92 84\nwait 10\nstylus move 92 60\nwait 10\nstylus up 92 60\nwait 10\n");
  Open("Main");
  auto* bar = Find<ScrollBar>("Main.List.VBar");
  auto* items = Find<ScrollFrame>("Main.List.Items");
  EXPECT_EQ(bar->TrackLength(), 70);
  EXPECT_EQ(bar->ThumbLength(), 100 * 70 / 150);
  RunUntil(300);
  EXPECT_EQ(bar->Position(), 50);
  EXPECT_EQ(bar->ThumbOffset(), 15 + 50 * (70 - 46) / 50);
  EXPECT_EQ(items->ScrollOffset(), Point(0, 50));
  RunUntil(310);
  EXPECT_TRUE(bar->Dragging());
  RunUntil(330);
  EXPECT_EQ(bar->ThumbOffset(), 15);
  EXPECT_EQ(bar->Position(), 0);
  EXPECT_EQ(items->ScrollOffset(), Point(0, 0));
}

// The bar names its frame (declared before it); step 10 pixels per unit.
TEST_F(ScrollTest, BarJoinedFromItsOwnDescriptionWithASteppedFrame) {
  Start(kForms);
  Open("Main");
  auto* rows = Find<ScrollFrame>("Main.Other.Rows");
  auto* bar = Find<ScrollBar>("Main.Other.RBar");
  ASSERT_EQ(rows->Bar(), bar);
  EXPECT_EQ(rows->Step(), 10);
  EXPECT_EQ(bar->Step(), 2);
  EXPECT_EQ(bar->Range(), 12);
  // 120 pixels in units of 10, of which (120 - 100) / 10 are hidden.
  EXPECT_EQ(bar->Page(), 12 - 2);
  bar->IncPosition();
  EXPECT_EQ(rows->ScrollOffset(), Point(0, 20));
}

// A horizontal frame measures the children docked on its left.
TEST_F(ScrollTest, HorizontalScrollFrame) {
  Start(
      "Main: Form (alClient) {\n"
      "  .Style (Test);\n"
      "  Strip: Frame (0, 0, 100, 60) {\n"
      "    Bar: ScrollBar (alBottom);\n"
      "    Row: ScrollFrame { .Type (stHorizontal); .ScrollBar (Frame.Bar);\n"
      "      A: Panel (40, 0, alLeft); S: Space (10, alLeft); B: Panel (40, 0, alLeft);\n"
      "      C: Panel (40, 0, alLeft); Top: Panel (0, 30, alTop); }\n"
      "  }\n"
      "}\n");
  Open("Main");
  auto* row = Find<ScrollFrame>("Main.Strip.Row");
  auto* bar = Find<ScrollBar>("Main.Strip.Bar");
  EXPECT_EQ(row->Type(), ScrollType::kHorizontal);
  EXPECT_FALSE(bar->Vertical());
  EXPECT_EQ(row->ContentLength(), 130);
  EXPECT_EQ(bar->Range(), 130);
  EXPECT_EQ(bar->Page(), 100);
  bar->ScrollToEnd();
  EXPECT_EQ(row->ScrollOffset(), Point(30, 0));
  EXPECT_EQ(Find<Window>("Main.Strip.Row.C")->FormPosition().x, 90 - 30);
}

TEST_F(ScrollTest, JoinedInCodeAndDetachedOnDestruction) {
  Start(kForms);
  Form* main = Open("Main");
  auto* frame = new ScrollFrame(main, 0, 200, 100, 50);
  for (int i = 0; i < 4; ++i) {
    auto* row = new Panel(frame, 0, 20, alTop, i);
    row->Loaded();
  }
  frame->Loaded();
  auto* bar = new ScrollBar(main, alBottom);
  bar->Loaded();
  frame->SetScrollBar(bar);
  EXPECT_EQ(bar->AttachedFrame(), frame);
  EXPECT_EQ(bar->Range(), 80);
  EXPECT_EQ(bar->Page(), 50);
  frame->SetStep(5);
  EXPECT_EQ(bar->Range(), 16);
  EXPECT_EQ(bar->Page(), 10);
  bar->SetPosition(3);
  EXPECT_EQ(frame->ScrollOffset(), Point(0, 15));
  // The bar goes first: the frame forgets it and keeps working.
  delete bar;
  EXPECT_EQ(frame->Bar(), nullptr);
  frame->UpdateScrollBar();
  frame->SyncScroll();
  delete frame;
}

// A bar given to a second frame leaves the first one: when the bar goes, neither frame
// may keep a pointer to it.
TEST_F(ScrollTest, ABarMovedToAnotherFrameIsForgottenByTheFirst) {
  Start(kForms);
  Form* main = Open("Main");
  auto* first = new ScrollFrame(main, 0, 200, 100, 50);
  first->Loaded();
  auto* second = new ScrollFrame(main, 0, 250, 100, 50);
  second->Loaded();
  auto* bar = new ScrollBar(main, alBottom);
  bar->Loaded();
  first->SetScrollBar(bar);
  second->SetScrollBar(bar);
  EXPECT_EQ(bar->AttachedFrame(), second);
  EXPECT_EQ(first->Bar(), nullptr);
  EXPECT_EQ(second->Bar(), bar);
  delete bar;
  EXPECT_EQ(second->Bar(), nullptr);
  first->UpdateScrollBar();
  delete first;
  delete second;
}

}  // namespace
}  // namespace quillet::test
