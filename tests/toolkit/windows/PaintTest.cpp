// Invalidation records, painting into back buffers and presenting through
// visible regions.
#include <gtest/gtest.h>

#include "tests/toolkit/windows/WindowsTestSupport.h"
#include "toolkit/graphics/OffscreenSurface.h"
#include "toolkit/windows/Look.h"

namespace quillet::test {
namespace {

constexpr Pixel565 kRed = 0xF800;
constexpr Pixel565 kGreen = 0x07E0;
constexpr Pixel565 kBlue = 0x001F;
constexpr Pixel565 kYellow = 0xFFE0;
constexpr Pixel565 kWhite = 0xFFFF;
// Never painted by any window here: pixels that keep it were not written.
constexpr Pixel565 kMarker = 0x1234;

// A look whose only property that matters here is its transparency.
Look* PlainLook(bool transparent) {
  LookState state;
  state.SetTransparent(transparent);
  return new Look(state);
}

// A form that shows what lies below it (and draws nothing of its own).
class GlassForm : public Form {
 public:
  using Form::Form;
  bool IsTransparent() override { return true; }
};

class PaintTest : public DesktopTest {
 protected:
  PaintTest() {
    main_ = MakeForm(FormKind::kMain, 0, 0, kScreenWidth, kScreenHeight, kRed);
    main_->Open();
    desktop().Update();
  }

  // A coloured child window, loaded.
  LogWindow* Child(Frame* parent, int x, int y, int w, int h, Pixel565 colour) {
    auto* window = Make<LogWindow>(parent, x, y, w, h);
    window->colour = colour;
    return window;
  }

  // The pending records of form as (window, rect) pairs.
  static std::vector<std::pair<Window*, Rect>> Records(Form* form) {
    std::vector<std::pair<Window*, Rect>> out;
    for (uint16_t i = 0; i < form->PendingPaints().Count(); ++i)
      out.emplace_back(form->PendingPaints()[i]->window, form->PendingPaints()[i]->rect);
    return out;
  }

  LogForm* main_;
};

TEST_F(PaintTest, RecordsCoalesce) {
  auto* w = Child(main_, 10, 10, 100, 100, kGreen);
  auto* v = Child(main_, 150, 10, 50, 50, kBlue);
  desktop().Update();

  w->InvalidateRect(Rect(0, 0, 50, 50));
  w->InvalidateRect(Rect(10, 10, 20, 20));  // inside the first
  w->InvalidateRect(Rect(40, 40, 20, 20));  // overlaps only
  using Records_ = std::vector<std::pair<Window*, Rect>>;
  EXPECT_EQ(Records(main_), (Records_{{w, Rect(0, 0, 50, 50)}, {w, Rect(40, 40, 20, 20)}}));

  // A record of the form covering both swallows them and later child records.
  v->Invalidate();
  main_->InvalidateRect(Rect(0, 0, 100, 100));
  EXPECT_EQ(Records(main_), (Records_{{v, Rect(0, 0, 50, 50)}, {main_, Rect(0, 0, 100, 100)}}));
  w->InvalidateRect(Rect(80, 80, 10, 10));  // form coordinates 90..99: inside
  w->InvalidateRect(Rect(0, 0, 100, 100));  // reaches 109: outside
  EXPECT_EQ(Records(main_), (Records_{{v, Rect(0, 0, 50, 50)},
                                      {main_, Rect(0, 0, 100, 100)},
                                      {w, Rect(0, 0, 100, 100)}}));
  // Invalidation is clipped to the window.
  v->InvalidateRect(Rect(-10, -10, 500, 500));
  EXPECT_EQ(Records(main_).front(), std::make_pair(static_cast<Window*>(v), Rect(0, 0, 50, 50)));
}

TEST_F(PaintTest, TransparentWindowHandsTheAreaToItsParent) {
  auto* panel = Make<LogFrame>(main_, 20, 30, 150, 150);
  panel->SetOwnLook(PlainLook(false));
  panel->SetBorder(Margins(5));
  panel->SetScroll(Point(0, 4));
  auto* glass = Child(panel, 10, 10, 50, 50, kGreen);
  glass->SetOwnLook(PlainLook(true));
  desktop().Update();

  glass->InvalidateRect(Rect(1, 2, 3, 4));
  ASSERT_EQ(main_->PendingPaints().Count(), 1);
  EXPECT_EQ(main_->PendingPaints()[0]->window, panel);
  // Own position + border - scroll, in the panel's coordinates.
  EXPECT_EQ(main_->PendingPaints()[0]->rect, Rect(1 + 10 + 5, 2 + 10 + 5 - 4, 3, 4));
}

TEST_F(PaintTest, HiddenOrUnplacedWindowsRecordNothing) {
  auto* w = Child(main_, 10, 10, 100, 100, kGreen);
  desktop().Update();
  w->Hide();
  desktop().Update();
  w->InvalidateRect(Rect(0, 0, 10, 10));
  EXPECT_TRUE(main_->PendingPaints().IsEmpty());
  auto* unplaced = new LogWindow(main_, 0, 0, 10, 10);
  unplaced->Invalidate();
  EXPECT_TRUE(main_->PendingPaints().IsEmpty());
  main_->Close();
  main_->Invalidate();
  EXPECT_TRUE(main_->PendingPaints().IsEmpty());
}

TEST_F(PaintTest, FramePaintsChildrenInOrderWithOneScreenCopy) {
  auto* panel = Make<LogFrame>(main_, 20, 20, 100, 100);
  panel->colour = kWhite;
  panel->SetOwnLook(PlainLook(false));
  auto* a = Child(panel, 0, 0, 60, 60, kGreen);
  auto* b = Child(panel, 30, 30, 60, 60, kBlue);  // later child on top
  auto* outside = Child(panel, 200, 200, 10, 10, kYellow);
  desktop().Update();
  screen().Fill(kMarker);

  panel->Invalidate();
  desktop().Update();
  EXPECT_EQ(screen().Copies(), 1);
  EXPECT_EQ(screen().CopiedPixels(), 100 * 100);
  EXPECT_EQ(screen().CountNot(kMarker), 100 * 100);
  EXPECT_EQ(screen().At(25, 25), kGreen);
  EXPECT_EQ(screen().At(55, 55), kBlue);
  EXPECT_EQ(screen().At(115, 25), kWhite);
  // Creating a window paints nothing; the panel's paint drew each child once.
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 1);
  EXPECT_EQ(outside->draws, 0);
}

TEST_F(PaintTest, CoveredWindowChangesNoScreenPixelUnderTheCover) {
  auto* w = Child(main_, 20, 100, 100, 100, kGreen);
  LogForm* cover = MakeForm(FormKind::kDialog, 0, 0, kScreenWidth, 160, kBlue);
  cover->Open();
  desktop().Update();
  ASSERT_EQ(screen().At(30, 150), kBlue);
  screen().Fill(kMarker);

  w->colour = kYellow;
  w->Invalidate();
  desktop().Update();
  // Only the 40 uncovered rows of the window reach the screen...
  EXPECT_EQ(screen().CountNot(kMarker), 100 * 40);
  EXPECT_EQ(screen().CopiedPixels(), 100 * 40);
  EXPECT_EQ(screen().At(20, 160), kYellow);
  EXPECT_EQ(screen().At(30, 159), kMarker);
  // ...but the whole window is in the back buffer.
  OffscreenSurface* back = main_->BackBuffer();
  back->Lock();
  EXPECT_EQ(*back->PixelAddress(30, 110), kYellow);
  back->Unlock();
}

TEST_F(PaintTest, MovingAFormRepaintsExactlyItsOldAndNewAreas) {
  LogForm* dialog = MakeForm(FormKind::kDialog, 50, 50, 100, 80, kBlue);
  dialog->Open();
  desktop().Update();
  screen().Fill(kMarker);

  dialog->SetBounds(Point(60, 50), Size(100, 80));
  desktop().Update();
  const Rect both(50, 50, 110, 80);
  EXPECT_EQ(screen().CountNot(kMarker), both.Area());
  EXPECT_EQ(screen().CopiedPixels(), both.Area());
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const Pixel565 expected = !both.ContainsPoint(Point(x, y)) ? kMarker : x < 60 ? kRed : kBlue;
      ASSERT_EQ(screen().At(x, y), expected) << x << "," << y;
    }
  // Moving to where it is costs nothing.
  screen().ResetCounters();
  dialog->SetBounds(Point(60, 50), Size(100, 80));
  desktop().Update();
  EXPECT_EQ(screen().Copies(), 0);
}

TEST_F(PaintTest, ResizingAnOpenFormResizesItsBackBuffer) {
  LogForm* dialog = MakeForm(FormKind::kDialog, 50, 50, 100, 80, kBlue);
  dialog->Open();
  desktop().Update();
  dialog->SetBounds(Point(50, 50), Size(150, 120));
  desktop().Update();
  EXPECT_EQ(dialog->BackBuffer()->GetSize(), Size(150, 120));
  EXPECT_EQ(screen().At(195, 165), kBlue);
  dialog->Close();
  EXPECT_EQ(dialog->BackBuffer()->Pixels(), nullptr);
  desktop().Update();
  EXPECT_EQ(screen().At(195, 165), kRed);
}

TEST_F(PaintTest, SuspendedScreenKeepsPaintingInTheBackBuffers) {
  auto* w = Child(main_, 0, 0, 50, 50, kGreen);
  desktop().Update();
  screen().Fill(kMarker);
  screen().Suspend();
  w->colour = kYellow;
  w->Invalidate();
  desktop().InvalidateScreen();
  desktop().Update();
  EXPECT_EQ(screen().CountNot(kMarker), 0);
  OffscreenSurface* back = main_->BackBuffer();
  back->Lock();
  EXPECT_EQ(*back->PixelAddress(10, 10), kYellow);
  back->Unlock();
  // The region waits for the screen to come back.
  screen().Resume();
  desktop().Update();
  EXPECT_EQ(screen().At(10, 10), kYellow);
  EXPECT_EQ(screen().At(100, 100), kRed);
}

TEST_F(PaintTest, LargeUpdateRegionBecomesOneFullScreenCopy) {
  screen().Fill(kMarker);
  desktop().AddUpdateRect(Rect(-100, 0, 200, 320));
  desktop().AddUpdateRect(Rect(100, 0, 200, 320));
  desktop().Update();
  EXPECT_EQ(screen().Copies(), 1);
  EXPECT_EQ(screen().CopiedPixels(), kScreenWidth * kScreenHeight);

  screen().ResetCounters();
  desktop().AddUpdateRect(Rect(0, 0, 100, 100));
  desktop().AddUpdateRect(Rect(100, 0, 100, 100));
  desktop().Update();
  EXPECT_EQ(screen().Copies(), 2);
}

TEST_F(PaintTest, TransparentFormShowsTheFormsBelow) {
  Child(main_, 0, 0, 240, 100, kGreen);
  main_->Invalidate();  // creating a window paints nothing by itself
  auto* glass = new GlassForm(FormKind::kDialog, 40, 60, 100, 100);
  auto* spot = Child(glass, 10, 10, 20, 20, kYellow);
  glass->Loaded();
  glass->Open();
  desktop().Update();
  EXPECT_EQ(screen().At(45, 65), kGreen);   // below: the main form's child
  EXPECT_EQ(screen().At(45, 150), kRed);    // below: the main form
  EXPECT_EQ(screen().At(55, 75), kYellow);  // the glass form's own child
  // A change below shows through the glass form at the next update.
  main_->InvalidateRect(Rect(0, 0, 240, 100));
  static_cast<LogWindow*>(main_->Children()[0])->colour = kBlue;
  desktop().Update();
  desktop().Update();
  EXPECT_EQ(screen().At(45, 65), kBlue);
  EXPECT_EQ(screen().At(55, 75), kYellow);
  (void)spot;
  delete glass;
  desktop().Update();
  EXPECT_EQ(screen().At(55, 75), kBlue);
}

TEST_F(PaintTest, RefreshPaintsAtOnceAndUpdateOnlyTheWindowsOwnRecords) {
  auto* w = Child(main_, 0, 0, 50, 50, kGreen);
  auto* v = Child(main_, 100, 0, 50, 50, kBlue);
  main_->Invalidate();
  desktop().Update();
  w->colour = kYellow;
  v->colour = kWhite;
  w->Invalidate();
  v->Invalidate();
  w->Update();
  EXPECT_EQ(screen().At(10, 10), kYellow);
  EXPECT_EQ(screen().At(110, 10), kBlue);
  EXPECT_EQ(main_->PendingPaints().Count(), 1);
  v->colour = kGreen;
  v->Refresh();
  EXPECT_EQ(screen().At(110, 10), kGreen);
  EXPECT_TRUE(main_->PendingPaints().IsEmpty());
}

TEST_F(PaintTest, ActivationRaisesAndShowsWhatWasCovered) {
  struct Case {
    FormKind kind;
    bool by_stylus;
  };
  for (const Case c : {Case{FormKind::kDialog, true}, Case{FormKind::kPopup, false}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    LogForm* lower = MakeForm(c.kind, 20, 20, 60, 60, kGreen);
    LogForm* upper = MakeForm(c.kind, 50, 50, 60, 60, kBlue);
    lower->Open();
    upper->Open();
    desktop().Update();
    ASSERT_EQ(screen().At(60, 60), kBlue);
    screen().Fill(kMarker);
    if (c.by_stylus) {
      desktop().StylusDown(InputEvent::StylusDown(25, 25));
      desktop().StylusUp(InputEvent::StylusUp(25, 25));
    } else {
      lower->Open();  // already open: activated again, which raises it
    }
    EXPECT_EQ(desktop().Forms()[desktop().Forms().Count() - 1], lower);
    desktop().Update();
    // Exactly the part of lower that upper covered is copied again.
    EXPECT_EQ(screen().CountNot(kMarker), 30 * 30);
    EXPECT_EQ(screen().At(60, 60), kGreen);
    EXPECT_EQ(screen().At(85, 85), kMarker);
    lower->Close();
    upper->Close();
    desktop().Update();
  }
}

}  // namespace
}  // namespace quillet::test
