// Docking layout, visibility, geometry changes and lookups of windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tests/toolkit/windows/WindowsTestSupport.h"
#include "toolkit/windows/Look.h"

namespace quillet::test {
namespace {

// Checks where windows end up after docking, centring, scrolling, hiding and resizing, and which
// paints, selections and lookups follow. A test builds a small tree of windows under one form,
// changes it, and compares rectangles in form coordinates with values worked out by hand. Tests
// about painting open the form first and call Update to empty the list of pending paints, so that
// what is pending afterwards comes from the step under test. Later tests cover looks, window
// timers and forms docked to the screen.
class LayoutTest : public DesktopTest {
 protected:
  // The form starts at (0, 0) and has the size of the screen, so form and screen coordinates
  // agree. It is not opened here; tests that need paints or screen space open it themselves.
  LayoutTest() { form_ = MakeForm(FormKind::kMain, 0, 0, kScreenWidth, kScreenHeight, 0x0000); }
  LogForm* form_;
};

TEST_F(LayoutTest, DockingOrderDoesNotDependOnCreationOrder) {
  std::array<Align, 3> order = {alBottom, alClient, alTop};
  // next_permutation stops after the last order in sorted sequence, so starting from the sorted
  // one is what makes the loop visit all six.
  std::sort(order.begin(), order.end());
  do {
    SCOPED_TRACE(testing::Message() << "creation order " << order[0] << order[1] << order[2]);
    auto* frame = Make<Frame>(form_, 10, 10, 100, 200);
    Window *top = nullptr, *client = nullptr, *bottom = nullptr;
    for (Align a : order) {
      if (a == alTop) top = Make<Window>(frame, 1, 20, alTop);
      if (a == alClient) client = Make<Window>(frame, 1, 1, alClient);
      if (a == alBottom) bottom = Make<Window>(frame, 1, 30, alBottom);
    }
    // The frame's 200 rows split into 20 for the top, 30 for the bottom and 150 between them; in
    // form coordinates the client therefore starts at 10 + 20 = 30 and the bottom at 10 + 200 - 30
    // = 180.
    EXPECT_EQ(top->VisibleRect(), Rect(10, 10, 100, 20));
    EXPECT_EQ(bottom->VisibleRect(), Rect(10, 180, 100, 30));
    EXPECT_EQ(bottom->FormPosition(), Point(10, 180));
    EXPECT_EQ(client->VisibleRect(), Rect(10, 30, 100, 150));
    // ClientRect counts from the frame's own corner, unlike VisibleRect, hence (0, 20) and not
    // (10, 30).
    EXPECT_EQ(frame->ClientRect(), Rect(0, 20, 100, 150));
    // The form outlives the loop, so the frame is removed before the next order builds its own.
    delete frame;
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(LayoutTest, SameSideItemsFollowCreationOrderWithSpaces) {
  auto* a = Make<Window>(form_, 30, 1, alLeft);
  // The space takes its turn among the left-docked items: a ends at 30, the gap runs to 35, and b
  // begins there.
  new Space(form_, alLeft, 5);
  auto* b = Make<Window>(form_, 50, 1, alLeft);
  auto* r = Make<Window>(form_, 20, 1, alRight);
  // An explicit layout, so the expected places do not hang on which of the calls above already
  // arranged the form.
  form_->Layout(nullptr);
  EXPECT_EQ(a->VisibleRect(), Rect(0, 0, 30, 320));
  EXPECT_EQ(b->VisibleRect(), Rect(35, 0, 50, 320));
  EXPECT_EQ(r->VisibleRect(), Rect(220, 0, 20, 320));
  // What is left runs from 35 + 50 = 85 to the right item at 240 - 20 = 220, which is 135 wide.
  EXPECT_EQ(form_->ClientRect(), Rect(85, 0, 135, 320));
}

TEST_F(LayoutTest, BorderAndDockedItemsOffsetFloatingChildren) {
  auto* frame = Make<Frame>(form_, 20, 30, 100, 100);
  frame->SetBorder(Margins(5));
  Make<Window>(frame, 1, 20, alTop);
  auto* floating = Make<Window>(frame, 10, 10, 40, 40);
  // A floating child's position counts from the client area. Border 5 and the 20-high top item put
  // that area at (5, 25) in the frame, so (10, 10) becomes (15, 35) there.
  EXPECT_EQ(floating->FormPosition(), Point(20 + 15, 30 + 35));
  // The border takes 5 from both sides of each direction and the top item another 20 from the
  // height: 100 - 10 = 90 and 100 - 10 - 20 = 70.
  EXPECT_EQ(floating->Available(), Rect(5, 25, 90, 70));
}

TEST_F(LayoutTest, CenteredChildLargerThanClientIsClippedToIt) {
  auto* frame = Make<Frame>(form_, 20, 20, 100, 100);
  auto* big = Make<Window>(frame, 300, 400, alCenter);
  // Centring goes negative for an oversized child: (100 - 300) / 2 = -100 and (100 - 400) / 2 =
  // -150. The position keeps these values; just the visible part is cut to the frame.
  EXPECT_EQ(big->Position(), Point(-100, -150));
  EXPECT_EQ(big->VisibleRect(), Rect(20, 20, 100, 100));
  auto* small = Make<Window>(frame, 40, 21, alCenter);
  // An odd remainder rounds down: (100 - 21) / 2 gives 39, so the top is 20 + 39 = 59.
  EXPECT_EQ(small->VisibleRect(), Rect(50, 59, 40, 21));
}

TEST_F(LayoutTest, ChildrenAreClippedByEveryAncestorAndScrolled) {
  auto* outer = Make<Frame>(form_, 10, 10, 50, 50);
  auto* inner = Make<Frame>(outer, 30, 30, 100, 100);
  auto* leaf = Make<Window>(inner, 5, 5, 100, 100);
  EXPECT_EQ(leaf->FormPosition(), Point(45, 45));
  // The outer frame ends at 60, well before the inner frame and the leaf do, so 60 - 45 = 15
  // pixels remain each way.
  EXPECT_EQ(leaf->VisibleRect(), Rect(45, 45, 15, 15));
  // Scrolling is subtracted from the children's positions. The leaf moves to x = 35, is now cut on
  // the left by the inner frame at 40 and on the right by the outer one at 60, and so shows 20
  // columns.
  inner->SetScroll(Point(10, 0));
  EXPECT_EQ(leaf->FormPosition(), Point(35, 45));
  EXPECT_EQ(leaf->VisibleRect(), Rect(40, 45, 20, 15));
}

TEST_F(LayoutTest, HidingDockedChildMovesSiblingsAndRepaintsItsOldArea) {
  form_->Open();
  auto* frame = Make<Frame>(form_, 0, 0, 100, 100);
  frame->SetBorder(Margins(2));
  auto* first = Make<Window>(frame, 1, 20, alTop);
  auto* second = Make<Window>(frame, 1, 30, alTop);
  EXPECT_EQ(second->VisibleRect(), Rect(2, 22, 96, 30));
  // Empties the list of paints left by opening and building, so that the count below belongs to
  // Hide alone.
  desktop().Update();
  ASSERT_TRUE(form_->PendingPaints().IsEmpty());

  first->Hide();
  EXPECT_TRUE(first->VisibleRect().IsEmpty());
  EXPECT_EQ(second->VisibleRect(), Rect(2, 2, 96, 30));
  // The frame has no look, so it hands the area to the form.
  ASSERT_EQ(form_->PendingPaints().Count(), 1);
  EXPECT_EQ(form_->PendingPaints()[0]->window, form_);
  // One rectangle covers the whole inside of the 2-pixel border, not just the 20 rows given up,
  // because the second child has moved as well.
  EXPECT_EQ(form_->PendingPaints()[0]->rect, Rect(2, 2, 96, 96));
}

TEST_F(LayoutTest, HiddenDockedChildTakesNoSpaceUntilShown) {
  // Made with plain new so that Hide comes before Loaded: the window is already hidden when it
  // first takes part in the layout.
  auto* left = new Window(form_, 30, 1, alLeft);
  left->Hide();
  left->Loaded();
  auto* client = Make<Window>(form_, 1, 1, alClient);
  EXPECT_EQ(client->VisibleRect(), Rect(0, 0, 240, 320));
  left->Show();
  EXPECT_EQ(client->VisibleRect(), Rect(30, 0, 210, 320));
  left->Hide();
  EXPECT_EQ(client->VisibleRect(), Rect(0, 0, 240, 320));
}

TEST_F(LayoutTest, NoClientFrameShrinksToItsItemsAndSiblingsFollow) {
  auto* bar = new Frame(form_, 1, 100, alTop);
  // Set before Loaded, so the height of 100 given above is replaced by the height of the content
  // as soon as the frame is laid out.
  bar->SetNoClient(true);
  bar->SetBorder(Margins(4));
  Make<Window>(bar, 1, 20, alTop);
  bar->Loaded();
  auto* rest = Make<Window>(form_, 1, 1, alClient);
  EXPECT_EQ(bar->Height(), 20 + 4 + 4);
  // The sibling fills what the shrunken bar leaves: it starts at 28 and is 320 - 28 = 292 high.
  EXPECT_EQ(rest->VisibleRect(), Rect(0, 28, 240, 292));
  // Growing the content grows the frame again and moves the sibling.
  Make<Window>(bar, 1, 10, alTop);
  // The second item adds its 10 rows to the 28 from before.
  EXPECT_EQ(bar->Height(), 38);
  EXPECT_EQ(rest->VisibleRect(), Rect(0, 38, 240, 282));
}

TEST_F(LayoutTest, SetBoundsWithCurrentValuesDoesNothing) {
  form_->Open();
  auto* w = Make<Window>(form_, 10, 10, 40, 40);
  CountingService resize;
  // Connected after the window is loaded, so changes of size during its creation are not counted.
  ASSERT_TRUE(w->Connect("Resize", &resize));
  desktop().Update();

  // Position and size both equal the current ones, so neither a paint nor a Resize event may
  // result.
  w->SetBounds(Point(10, 10), Size(40, 40));
  EXPECT_TRUE(form_->PendingPaints().IsEmpty());
  EXPECT_EQ(resize.calls, 0);

  w->SetBounds(Point(10, 10), Size(50, 40));
  EXPECT_EQ(resize.calls, 1);
  // The event passes the resized window itself as its argument.
  EXPECT_EQ(resize.last_argument, w);
  EXPECT_FALSE(form_->PendingPaints().IsEmpty());
}

TEST_F(LayoutTest, NegativeSizeIsNeverVisible) {
  auto* w = Make<Window>(form_, 10, 10, 40, 40);
  w->SetBounds(Point(10, 10), Size(-5, 20));
  EXPECT_TRUE(w->VisibleRect().IsEmpty());
  // The width is checked apart from IsEmpty, so a rectangle that calls itself empty while still
  // carrying the -5 would not pass.
  EXPECT_GE(w->VisibleRect().Width(), 0);
}

TEST_F(LayoutTest, CaptionChangeRepaintsOnlyWhenTheTextDiffers) {
  form_->Open();
  auto* w = Make<Window>(form_, 10, 10, 40, 40);
  static const char kFirst[] = "Open";
  w->SetCaption(kFirst);
  desktop().Update();
  const std::string same = "Open";  // equal text, other storage
  // The pointer differs while the characters agree. No paint is pending afterwards, which shows
  // that the captions are compared by content.
  w->SetCaption(same.c_str());
  EXPECT_TRUE(form_->PendingPaints().IsEmpty());
  EXPECT_EQ(w->Caption(), kFirst);
  w->SetCaption("Close");
  EXPECT_EQ(form_->PendingPaints().Count(), 1);
}

TEST_F(LayoutTest, StylusStopsAtDisabledChildAboveEnabledSibling) {
  Log below_log, above_log;
  auto* below = Make<LogWindow>(form_, 10, 10, 100, 100);
  below->log = &below_log;
  // Created later, so it lies above its sibling; both cover the square from (50, 50) to (110,
  // 110), where the first stylus down lands.
  auto* above = Make<LogWindow>(form_, 50, 50, 100, 100);
  above->log = &above_log;
  above->SetEnabled(false);
  form_->Open();

  // The form's own routing (LogForm's override would log and swallow it).
  EXPECT_FALSE(form_->Form::StylusDown(InputEvent::StylusDown(60, 60)));
  EXPECT_TRUE(below_log.empty());
  EXPECT_TRUE(above_log.empty());
  // A stylus down that nobody takes must not leave a captured child, or the rest of the sequence
  // would go to it.
  EXPECT_EQ(form_->CapturedChild(), nullptr);

  // Outside the disabled child the sibling gets it and keeps the sequence.
  EXPECT_TRUE(form_->Form::StylusDown(InputEvent::StylusDown(20, 20)));
  // (200, 200) lies outside both windows. The stylus up still reaches the lower one because it
  // captured the sequence with the stylus down.
  EXPECT_TRUE(form_->Form::StylusUp(InputEvent::StylusUp(200, 200)));
  EXPECT_EQ(below_log, (Log{"StylusDown 20 20", "StylusUp 200 200"}));
}

TEST_F(LayoutTest, StylusDownSelectsInGroup) {
  auto* a = Make<Window>(form_, 0, 0, 50, 50);
  auto* b = Make<Window>(form_, 60, 0, 50, 50);
  a->SetSelectionGroup(&form_->FocusGroup());
  b->SetSelectionGroup(&form_->FocusGroup());
  form_->Open();
  form_->Form::StylusDown(InputEvent::StylusDown(5, 5));
  EXPECT_TRUE(a->IsSelected());
  // No stylus up comes in between, yet the new stylus down is routed by its position and not to
  // the window captured before. The group holds one member, so selecting b deselects a.
  form_->Form::StylusDown(InputEvent::StylusDown(65, 5));
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(form_->FocusGroup().Member(), b);
}

TEST_F(LayoutTest, FindObjectPaths) {
  form_->SetName("Main");
  auto* panel = Make<Frame>(form_, 0, 0, 100, 100);
  panel->SetName("Panel");
  auto* ok = Make<Window>(panel, 0, 0, 10, 10);
  ok->SetName("Ok");
  // Shares its name with the first word of the global paths below, to pin down which meaning wins
  // from where.
  auto* core = Make<Window>(form_, 0, 0, 10, 10);
  core->SetName("Core");

  struct Case {
    Window* from;
    const char* path;
    Window* expected;
  };
  // From a plain window, Core leads to the forms by name, and a bare name such as Panel finds
  // nothing since it has no children. A frame tries its children first, so from the form Core is
  // the child and Core.Main fails there. Empty and null paths give null.
  const Case cases[] = {
      {ok, "Self", ok},
      {ok, "Frame", panel},
      {ok, "Form", form_},
      {ok, "Form.Panel", panel},
      {ok, "Form.Panel.Ok", ok},
      {ok, "Frame.Frame", form_},
      {ok, "Core.Main.Panel.Ok", ok},
      {ok, "Core.Main", form_},
      {ok, "Core.Nobody.Ok", nullptr},
      {ok, "Panel", nullptr},
      {ok, "Self.Ok", nullptr},
      {panel, "Ok", ok},
      {form_, "Panel.Ok", ok},
      {form_, "Core", core},  // a frame looks for a child named Core
      {form_, "Core.Main", nullptr},
      {form_, "Frame", nullptr},
      {form_, "Panel.Missing", nullptr},
      {form_, "", nullptr},
      {form_, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "(null)");
    EXPECT_EQ(c.from->FindObject(c.path), c.expected);
  }
  // The search goes below the direct children: Ok sits inside Panel.
  EXPECT_EQ(form_->FindWindow("Ok", nullptr), ok);
  EXPECT_EQ(desktop().FindNamed("Main.Panel.Ok"), ok);
  EXPECT_TRUE(form_->Contains(ok));
  EXPECT_FALSE(panel->Contains(core));
  PtrArray<Window> all;
  form_->CollectWindows(all, nullptr, true);
  // A parent comes directly before its own children and the starting form is left out, which gives
  // Panel, Ok, Core.
  ASSERT_EQ(all.Count(), 3);
  EXPECT_EQ(all[0], panel);
  EXPECT_EQ(all[1], ok);
  EXPECT_EQ(all[2], core);
}

TEST_F(LayoutTest, DestroyingAChildLeavesNoReferences) {
  form_->Open();
  auto* panel = Make<Frame>(form_, 0, 0, 100, 100);
  auto* child = Make<Window>(panel, 0, 0, 10, 10);
  child->SetSelectionGroup(&form_->FocusGroup());
  // From here to Invalidate the child is entered wherever a pointer to it may be kept: the focus
  // group, the key handlers, the captured child and the pending paints. Its destructor has to
  // clear them all.
  child->SelectInGroup();
  form_->AddKeyHandler(child);
  form_->Form::StylusDown(InputEvent::StylusDown(5, 5));
  ASSERT_EQ(panel->CapturedChild(), child);
  child->Invalidate();
  delete child;
  EXPECT_EQ(panel->CapturedChild(), nullptr);
  EXPECT_EQ(form_->FocusGroup().Member(), nullptr);
  EXPECT_TRUE(form_->KeyHandlers().IsEmpty());
  // Paints for other windows may stay in the list; just those naming the deleted child would be
  // dangling.
  for (uint16_t i = 0; i < form_->PendingPaints().Count(); ++i)
    EXPECT_NE(form_->PendingPaints()[i]->window, child);
  EXPECT_TRUE(panel->Children().IsEmpty());
  EXPECT_TRUE(panel->LayoutList().IsEmpty());
}

}  // namespace
}  // namespace quillet::test

namespace quillet::test {
namespace {

// Looks by class name from the form's look set.
TEST_F(LayoutTest, WindowsTakeTheirLooksFromTheFormsStyle) {
  static const char kPanel[] = "Panel";
  static const char kButton[] = "Button";
  static const char kOther[] = "OkButton";
  LookSet set("System");
  // The set finds a look by its name, so the look needs the same name as the window's class.
  Look* panel_look = set.AddLook(new Look(set.DefaultState()));
  panel_look->SetName(kPanel);
  panel_look->SetBorder(Margins(3));
  Look* button_look = set.AddLook(new Look(set.DefaultState()));
  button_look->SetName(kButton);
  button_look->SetTransparent(true);

  auto* panel = Make<Frame>(form_, 10, 10, 100, 100);
  panel->SetClassName(kPanel);
  auto* button = Make<Window>(panel, 0, 0, 20, 20);
  button->SetClassName(kButton);
  auto* plain = Make<Frame>(form_, 0, 0, 5, 5);
  EXPECT_EQ(panel->GetLook(), nullptr);  // no style yet

  // The windows exist already and are loaded, so setting the style has to reach down to them,
  // nested ones included.
  form_->SetStyle(&set);
  EXPECT_EQ(panel->GetLook(), panel_look);
  EXPECT_EQ(button->GetLook(), button_look);
  EXPECT_EQ(plain->GetLook(), nullptr);
  EXPECT_EQ(panel->Border(), Margins(3));
  // The look's border of 3 moves the panel's content: 10 + 3 + 0 = 13.
  EXPECT_EQ(button->FormPosition(), Point(13, 13));
  EXPECT_FALSE(panel->IsTransparent());
  EXPECT_TRUE(button->IsTransparent());
  EXPECT_TRUE(plain->IsTransparent());  // a frame without a look

  button->SetClassName(kOther);  // loaded: fetches again, and finds none
  EXPECT_EQ(button->GetLook(), nullptr);
  // An own look wins over the set's and survives a style change.
  Look* own = new Look(set.DefaultState());
  button->SetOwnLook(own);
  // Setting the same set again makes the windows fetch their looks anew, which is when an own look
  // could be lost.
  form_->SetStyle(&set);
  EXPECT_EQ(button->GetLook(), own);
  // Deleted while the local look set still exists, since the panel points to a look in it.
  delete panel;
  delete plain;
}

TEST_F(LayoutTest, WindowTimerRunsUntilStopped) {
  Log log;
  auto* w = Make<LogWindow>(form_, 0, 0, 10, 10);
  w->log = &log;
  w->StartTimer(30);
  // Nine ticks of 10 make 90, which is three full periods of 30.
  for (int i = 0; i < 9; ++i) desktop().Tick(10, 10);
  EXPECT_EQ(log.size(), 3u);
  w->StartTimer(50);  // new period, counted from now
  // Four ticks reach 40 of the new period of 50; the fifth one below completes it.
  for (int i = 0; i < 4; ++i) desktop().Tick(10, 10);
  EXPECT_EQ(log.size(), 3u);
  desktop().Tick(10, 10);
  EXPECT_EQ(log.size(), 4u);
  w->StopTimer();
  EXPECT_EQ(w->GetTimer(), nullptr);
  for (int i = 0; i < 20; ++i) desktop().Tick(10, 10);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(LayoutTest, DockedFormsShareTheScreen) {
  form_->SetAlign(alClient);
  form_->Open();
  auto* bar = new Form(FormKind::kMain, 1, 40, alTop);
  bar->Loaded();
  EXPECT_EQ(form_->ScreenRect(), Rect(0, 0, 240, 320));  // closed: takes no space
  bar->Open();
  EXPECT_EQ(bar->ScreenRect(), Rect(0, 0, 240, 40));
  // The open bar takes the top 40 rows, leaving 320 - 40 = 280 for the client form.
  EXPECT_EQ(form_->ScreenRect(), Rect(0, 40, 240, 280));
  // The area matches the full rectangle, so the bar covers no part of the form.
  EXPECT_EQ(form_->VisibleRegion().TotalArea(), 240 * 280);
  bar->Close();
  EXPECT_EQ(form_->ScreenRect(), Rect(0, 0, 240, 320));
  delete bar;
}

}  // namespace
}  // namespace quillet::test
