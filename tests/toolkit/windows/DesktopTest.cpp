// Stacking, activation, input dispatch with its timings, timers and the
// event loop.
#include <gtest/gtest.h>

#include <deque>

#include "tests/toolkit/windows/WindowsTestSupport.h"
#include "toolkit/graphics/CachedResource.h"
#include "toolkit/graphics/ResourceCache.h"
#include "toolkit/windows/EventSource.h"
#include "toolkit/windows/Timer.h"

namespace quillet::test {
namespace {

// Drives a desktop through synthetic stylus, key and tick calls and checks what reaches the
// windows, in which order and at what time. Each test starts with one open main form whose single
// child covers the screen and writes the events it receives as strings into a log, so event order
// is checked by comparing lists. Time moves only when a test ticks the desktop, which makes tap,
// hold and timer limits exact. Later tests let handlers delete windows, forms and timers in the
// middle of a dispatch, or feed scripted events through the real event loop.
class InputTest : public DesktopTest {
 protected:
  InputTest() {
    main_ = MakeForm(FormKind::kMain, 0, 0, kScreenWidth, kScreenHeight, 0);
    pad_ = Make<LogWindow>(main_, 0, 0, kScreenWidth, kScreenHeight);
    pad_->log = &pad_log_;
    main_->Open();
  }
  // Lets ms milliseconds pass in 10 ms ticks.
  void Wait(int ms) {
    // Rounds up to whole ticks: 25 would run three of them, 30 ms. Timing checks therefore use
    // multiples of 10.
    for (int t = 0; t < ms; t += 10) desktop().Tick(10, 10);
  }
  void Down(int x, int y) { desktop().StylusDown(InputEvent::StylusDown(x, y)); }
  void Up(int x, int y) { desktop().StylusUp(InputEvent::StylusUp(x, y)); }
  void Move(int x, int y) { desktop().StylusMove(InputEvent::StylusMove(x, y)); }

  LogForm* main_;
  LogWindow* pad_;
  Log pad_log_;
};

TEST_F(InputTest, TwoQuickTapsMakeADoubleTapAndNoTap) {
  Down(50, 50);
  Wait(50);
  Up(50, 50);
  Wait(50);
  // The second press comes 100 ms after the first, inside the 250 ms tap delay, so the pending tap
  // is still unreported. It is also 2 and 3 pixels off, which shows that the two taps need not hit
  // the same point.
  Down(52, 53);
  Wait(50);
  Up(52, 53);
  // Long enough for any leftover tap or hold timer to show up in the log.
  Wait(1000);
  EXPECT_EQ(pad_log_, (Log{"StylusDown 50 50", "StylusUp 50 50", "StylusDown 52 53",
                           "DoubleTap 52 53", "StylusUp 52 53", "StylusCancel"}));
}

TEST_F(InputTest, TapComesAt250MsWhileDownAndCancelOnlyAtTheUp) {
  Down(50, 50);
  Wait(240);
  EXPECT_EQ(pad_log_, (Log{"StylusDown 50 50"}));
  Wait(10);
  EXPECT_EQ(pad_log_, (Log{"StylusDown 50 50", "Tap 50 50"}));
  // Brings the press to 400 ms, past the tap but short of the hold at 800 ms. The long wait after
  // the release then proves that lifting the stylus stopped the hold.
  Wait(150);
  Up(50, 50);
  Wait(1000);
  EXPECT_EQ(pad_log_, (Log{"StylusDown 50 50", "Tap 50 50", "StylusUp 50 50", "StylusCancel"}));
}

TEST_F(InputTest, HoldComesAt800MsWithoutMovingAway) {
  Down(50, 50);
  // The tap from 250 ms is still the newest entry at 790 ms; one more tick reaches 800 ms.
  Wait(790);
  EXPECT_EQ(pad_log_.back(), "Tap 50 50");
  Wait(10);
  EXPECT_EQ(pad_log_.back(), "Hold 50 50");
  Up(50, 50);
  EXPECT_EQ(pad_log_.back(), "StylusCancel");
}

TEST_F(InputTest, DragStartsBeyondFivePixels) {
  struct Case {
    int dx, dy;
    bool drag;
  };
  // The limit is straight-line distance, and exactly 5 is still no drag. 3,4 gives 9 + 16 = 25,
  // which is 5 squared, so it stays a tap, though its sum is 7. 4,4 gives 32 and drags, though
  // neither axis passes 5.
  const Case cases[] = {{5, 0, false}, {3, 4, false}, {0, -5, false},
                        {6, 0, true},  {4, 4, true},  {-4, -4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    pad_log_.clear();
    Down(100, 100);
    Move(100 + c.dx, 100 + c.dy);
    // DragStart carries the point the stylus moved to, not the point where it went down.
    const bool dragged = std::find(pad_log_.begin(), pad_log_.end(),
                                   "DragStart " + std::to_string(100 + c.dx) + " " +
                                       std::to_string(100 + c.dy)) != pad_log_.end();
    EXPECT_EQ(dragged, c.drag);
    // A drag stops the tap and hold timers.
    Wait(900);
    // Without a drag the tap is reported at the original 100,100, even though the stylus has since
    // moved up to 5 pixels.
    const bool tapped =
        std::find(pad_log_.begin(), pad_log_.end(), "Tap 100 100") != pad_log_.end();
    EXPECT_EQ(tapped, !dragged);
    Up(100 + c.dx, 100 + c.dy);
  }
}

TEST_F(InputTest, OutsideTapClosesPopupAndReachesTheFormBelow) {
  LogForm* popup = MakeForm(FormKind::kPopup, 10, 10, 50, 50, 0);
  popup->Open();
  EXPECT_EQ(desktop().ActiveForm(), main_);  // popups never become active
  Down(100, 100);
  EXPECT_FALSE(popup->IsOpen());
  // One press does both jobs: it closes the popup and is still delivered to the window underneath.
  EXPECT_EQ(pad_log_, (Log{"StylusDown 100 100"}));
}

TEST_F(InputTest, OutsideTapOnModalDialogIsSwallowed) {
  LogForm* dialog = MakeForm(FormKind::kDialog, 10, 10, 50, 50, 0);
  dialog->SetModal(true);
  // Opening a modal form runs a nested loop; without an event source it
  // returns at once, leaving the dialog open, which is what this test needs.
  dialog->Open();
  ASSERT_TRUE(dialog->IsOpen());
  EXPECT_EQ(desktop().ActiveForm(), dialog);
  // The press counts as handled although no window receives it, so the caller sees true while the
  // pad's log stays empty.
  EXPECT_TRUE(desktop().StylusDown(InputEvent::StylusDown(100, 100)));
  EXPECT_TRUE(pad_log_.empty());
  EXPECT_EQ(desktop().ActiveForm(), dialog);

  // Once the dialog is not modal, the same press goes through and activates the main form, and the
  // dialog stays open behind the change of activation.
  dialog->SetModal(false);
  Down(100, 100);
  EXPECT_EQ(pad_log_, (Log{"StylusDown 100 100"}));
  EXPECT_EQ(desktop().ActiveForm(), main_);
  EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(InputTest, StackingAndActivationByKind) {
  LogForm* tool = MakeForm(FormKind::kTool, 0, 0, 20, 20, 0);
  LogForm* popup = MakeForm(FormKind::kPopup, 0, 0, 20, 20, 0);
  LogForm* dialog_a = MakeForm(FormKind::kDialog, 0, 0, 20, 20, 0);
  LogForm* dialog_b = MakeForm(FormKind::kDialog, 0, 0, 20, 20, 0);
  LogForm* second_main = MakeForm(FormKind::kMain, 0, 0, 20, 20, 0);
  // Sorted by kind at construction.
  const PtrArray<Form>& forms = desktop().Forms();
  ASSERT_EQ(forms.Count(), 6);
  EXPECT_EQ(forms[0], main_);
  EXPECT_EQ(forms[1], second_main);
  EXPECT_EQ(forms[2], dialog_a);
  EXPECT_EQ(forms[3], dialog_b);
  EXPECT_EQ(forms[4], tool);
  EXPECT_EQ(forms[5], popup);

  dialog_b->Open();
  dialog_a->Open();
  EXPECT_EQ(desktop().ActiveForm(), dialog_a);
  // Opening raises a form only within its own kind: dialog_a moves from index 2 to 3 and stays
  // below the tool at 4.
  EXPECT_EQ(forms[3], dialog_a);  // raised above dialog_b
  EXPECT_TRUE(dialog_a->IsActive());
  EXPECT_FALSE(dialog_b->IsActive());

  tool->Open();
  EXPECT_EQ(desktop().ActiveForm(), dialog_a);
  EXPECT_FALSE(tool->IsActive());
  EXPECT_EQ(forms[4], tool);

  // Closing the active dialog activates the topmost remaining main or
  // dialog form, never a tool or popup.
  popup->Open();
  dialog_a->Close();
  EXPECT_EQ(desktop().ActiveForm(), dialog_b);
  dialog_b->Close();
  EXPECT_EQ(desktop().ActiveForm(), main_);
  EXPECT_TRUE(main_->IsActive());
  // second_main was never opened, so no form is left to take over activation.
  main_->Close();
  EXPECT_EQ(desktop().ActiveForm(), nullptr);
  EXPECT_FALSE(main_->IsActive());
}

TEST_F(InputTest, KeysGoToPopupsFirstThenTheActiveForm) {
  Log popup_log;
  LogForm* popup = MakeForm(FormKind::kPopup, 0, 0, 20, 20, 0);
  auto* item = Make<LogWindow>(popup, 0, 0, 10, 10);
  item->log = &popup_log;
  item->SetSelectionGroup(&popup->FocusGroup());
  item->SelectInGroup();
  pad_->SetSelectionGroup(&main_->FocusGroup());
  pad_->SelectInGroup();

  // The popup exists but is not open, so it is passed over. The result is false because the
  // logging window records the key without handling it.
  EXPECT_FALSE(desktop().KeyDown(13));
  EXPECT_EQ(pad_log_, (Log{"KeyDown 13"}));
  EXPECT_EQ(desktop().KeyTarget(), main_);
  popup->Open();
  desktop().KeyDown(27);
  EXPECT_EQ(popup_log, (Log{"KeyDown 27"}));
  // The popup's item saw 27 first and left it unhandled, so the key went on to the active form. An
  // open popup does not change the key target.
  EXPECT_EQ(pad_log_, (Log{"KeyDown 13", "KeyDown 27"}));
  EXPECT_EQ(desktop().KeyTarget(), main_);

  // Key handlers see keys after the focus member, while they are showing.
  Log handler_log;
  auto* handler = Make<LogWindow>(main_, 0, 0, 5, 5);
  handler->log = &handler_log;
  main_->AddKeyHandler(handler);
  // Adding the same handler twice has no further effect: key 40 is logged once.
  main_->AddKeyHandler(handler);
  desktop().KeyDown(40);
  EXPECT_EQ(handler_log, (Log{"KeyDown 40"}));
  handler->Hide();
  desktop().KeyDown(41);
  EXPECT_EQ(handler_log, (Log{"KeyDown 40"}));
}

// Destroys the forms it is given when it sees a key, and does not handle it.
class Closer : public Window {
 public:
  using Window::Window;
  std::vector<Form*> victims;
  bool KeyDown(int32_t) override {
    // The loop must run over a local copy, because deleting a form also deletes this window and
    // its victims member. After the loop no member may be touched.
    const std::vector<Form*> doomed = victims;  // this window dies with them
    for (Form* form : doomed) delete form;
    return false;
  }
};

TEST_F(InputTest, PopupsDestroyedByAKeyHandlerPassTheKeyOn) {
  pad_->SetSelectionGroup(&main_->FocusGroup());
  pad_->SelectInGroup();
  std::vector<Form*> popups;
  Closer* top = nullptr;
  for (int i = 0; i < 2; ++i) {
    Form* popup = new Form(FormKind::kPopup, 0, 0, 20, 20);
    // After the loop, top points into the popup opened last, which is the uppermost and so is
    // offered the key first.
    top = Make<Closer>(popup, 0, 0, 5, 5);
    top->SetSelectionGroup(&popup->FocusGroup());
    top->SelectInGroup();
    popup->Loaded();
    popup->Open();
    popups.push_back(popup);
  }
  top->victims = popups;  // the top popup's handler destroys both
  desktop().KeyDown(13);
  // Only main_ is left. The dispatch has to notice that the second popup died before its turn, and
  // still carry the unhandled key to the active form.
  EXPECT_EQ(desktop().Forms().Count(), 1);
  EXPECT_EQ(pad_log_, (Log{"KeyDown 13"}));
  EXPECT_EQ(desktop().KeyTarget(), main_);
}

TEST_F(InputTest, KeyHandlerDestroyingItsFormEndsTheOffer) {
  Form* dialog = new Form(FormKind::kDialog, 0, 0, 50, 50);
  auto* closer = Make<Closer>(dialog, 0, 0, 5, 5);
  closer->victims = {dialog};
  Log later_log;
  auto* later = Make<LogWindow>(dialog, 10, 0, 5, 5);
  later->log = &later_log;
  // Order matters: the closer must be asked first, so that the second handler is already destroyed
  // when its turn would come. Its log lives on the stack and can still be read afterwards.
  dialog->AddKeyHandler(closer);
  dialog->AddKeyHandler(later);
  dialog->Loaded();
  dialog->Open();
  ASSERT_EQ(desktop().ActiveForm(), dialog);
  EXPECT_FALSE(desktop().KeyDown(13));
  EXPECT_TRUE(later_log.empty());
  EXPECT_EQ(desktop().Forms().Count(), 1);
  EXPECT_EQ(desktop().ActiveForm(), main_);
}

TEST_F(InputTest, TabWalksTheFocusGroupAndWraps) {
  Window* w[4];
  for (int i = 0; i < 4; ++i) {
    w[i] = Make<Window>(main_, i * 20, 0, 10, 10);
    w[i]->SetSelectionGroup(&main_->FocusGroup());
  }
  w[2]->SetEnabled(false);
  Make<Window>(main_, 0, 50, 10, 10);  // not in the group
  SelectionGroup& focus = main_->FocusGroup();
  // With no member yet, the first Tab picks w[0]. The disabled w[2] is skipped, and after w[3] the
  // walk wraps to w[0]. The fifth step ends on w[1], which the final check relies on.
  const Window* expected[] = {w[0], w[1], w[3], w[0], w[1]};
  for (const Window* e : expected) {
    EXPECT_TRUE(desktop().KeyChar(9));
    EXPECT_EQ(focus.Member(), e);
  }
  // Nothing focusable: Tab changes nothing.
  for (Window* x : w) x->Hide();
  desktop().KeyChar(9);
  EXPECT_EQ(focus.Member(), w[1]);
}

TEST_F(InputTest, WindowDestroyedInItsOwnStylusHandler) {
  auto* victim = Make<LogWindow>(main_, 10, 10, 50, 50);
  // The window dies while its press is still being delivered. The release and the wait that follow
  // would reach it if the form or the desktop kept a pointer to it.
  victim->on_stylus_down = [victim] { delete victim; };
  Down(20, 20);
  Wait(100);
  Up(20, 20);
  Wait(1000);
  // The remaining child is the pad; the form must also have let go of its stylus capture.
  EXPECT_EQ(main_->Children().Count(), 1);
  EXPECT_EQ(main_->CapturedChild(), nullptr);
}

TEST_F(InputTest, WindowDestroyedByItsOwnTimer) {
  auto* victim = Make<LogWindow>(main_, 10, 10, 50, 50);
  Log victim_log;
  victim->log = &victim_log;
  victim->on_timer = [victim] { delete victim; };
  victim->StartTimer(30);
  Wait(100);
  // 100 ms has room for three periods of 30, so a single entry shows that the timer died with its
  // window.
  EXPECT_EQ(victim_log, (Log{"OnTimer"}));
  EXPECT_EQ(main_->Children().Count(), 1);
}

TEST_F(InputTest, FormDestroyedInItsOwnStylusHandler) {
  LogForm* dialog = new LogForm(FormKind::kDialog, 10, 10, 50, 50);
  dialog->Loaded();
  dialog->Open();
  dialog->on_stylus_down = [dialog] { dialog->Release(); };
  Down(20, 20);
  // Checked before the release, since a stylus form left set here would receive that event after
  // its destruction.
  EXPECT_EQ(desktop().StylusForm(), nullptr);
  Up(20, 20);
  Wait(1000);
  EXPECT_EQ(desktop().Forms().Count(), 1);
  EXPECT_EQ(desktop().ActiveForm(), main_);
}

// --- Timers ---------------------------------------------------------------------

struct TimerLog {
  int fired = 0;
  bool destroy = false;
};

// The count goes up before the timer may destroy itself, so a self-destroying timer still records
// its one expiry.
void CountExpiry(void* owner, Timer& timer) {
  auto* log = static_cast<TimerLog*>(owner);
  ++log->fired;
  if (log->destroy) timer.Destroy();
}

TEST_F(InputTest, TimerCatchesUpAtMostFiveNominalTicks) {
  TimerLog log;
  Timer* timer = new Timer(30, true, &CountExpiry, &log);
  // Five ticks of 10 allow 50 of the 100 ms. The timer fires at 30, and the other 20 leave 10 of
  // the next period.
  timer->Advance(100, 10);  // capped to 50 ms
  EXPECT_EQ(log.fired, 1);
  EXPECT_EQ(timer->Remaining(), 10u);
  timer->Advance(25, 10);  // 10 fires, 15 left: less than a period
  EXPECT_EQ(log.fired, 2);
  EXPECT_EQ(timer->Remaining(), 15u);
  // Setting the period restarts the countdown: 40 ms then fires at 10, 20, 30 and 40, taking the
  // count from 2 to 6. Keeping the old 15 ms remainder would give only three.
  timer->SetPeriod(10);
  timer->Advance(40, 10);
  EXPECT_EQ(log.fired, 6);
  timer->Pause(true);
  timer->Advance(40, 10);
  EXPECT_EQ(log.fired, 6);
  timer->Destroy();
}

TEST_F(InputTest, TimersMayDestroyThemselvesOrEachOtherDuringATick) {
  TimerLog a, b;
  a.destroy = true;
  Timer* first = new Timer(10, true, &CountExpiry, &a);
  Timer* second = new Timer(10, true, &CountExpiry, &b);
  const uint16_t before = desktop().Timers().Count();
  desktop().Tick(10, 10);
  EXPECT_EQ(a.fired, 1);
  // The second timer still gets its turn in the tick in which the first one removed itself from
  // the list.
  EXPECT_EQ(b.fired, 1);
  EXPECT_EQ(desktop().Timers().Count(), before - 1);
  // The pointer is only compared here, never followed, as its timer is gone.
  EXPECT_FALSE(desktop().Timers().Contains(first));
  desktop().Tick(10, 10);
  EXPECT_EQ(a.fired, 1);
  EXPECT_EQ(b.fired, 2);
  second->Destroy();
  // A period of 0 fires once per advance instead of for ever.
  TimerLog zero;
  Timer* busy = new Timer(0, true, &CountExpiry, &zero);
  busy->Advance(10, 10);
  EXPECT_EQ(zero.fired, 1);
  busy->Destroy();
}

// 100 bytes of pretend data.
class PretendResource : public CachedResource {
 public:
  // Unloading has to start in this destructor: once the base destructor runs, virtual calls no
  // longer reach the overrides below.
  ~PretendResource() override { UnloadForDestruction(); }

 protected:
  bool LoadData() override { return true; }
  void ReleaseData() override {}
  uint32_t LoadedBytes() const override { return 100; }
};

TEST_F(InputTest, TicksAgeTheResourceCacheAndKeepItInBudget) {
  // The resource is expected to join the current cache, so that must be the one this desktop
  // ticks.
  ASSERT_EQ(ResourceCache::Current(), desktop().Resources());
  PretendResource resource;
  ASSERT_TRUE(resource.EnsureLoaded());
  Wait(30);
  // Age counts ticks: 30 ms in steps of 10 gives 3.
  EXPECT_EQ(resource.Age(), 3u);
  desktop().Resources()->SetBudget(50);
  // The 100 loaded bytes exceed the new budget of 50, and the next tick unloads them.
  desktop().Tick(10, 10);
  EXPECT_FALSE(resource.IsLoaded());
}

// --- Event loop -------------------------------------------------------------------

// Hands out a fixed list of events, then Quit.
class ScriptedSource : public EventSource {
 public:
  std::deque<InputEvent> events;
  int waits = 0;
  InputEvent WaitEvent() override {
    ++waits;
    // An empty list keeps answering Quit, so a loop that does not end by other means still stops.
    // Nested loops draw from the same list.
    if (events.empty()) return InputEvent::Quit();
    InputEvent e = events.front();
    events.pop_front();
    return e;
  }
};

TEST_F(InputTest, ModalDialogRunsANestedLoopUntilItCloses) {
  ScriptedSource source;
  desktop().SetEventSource(&source);
  Log order;
  LogForm* dialog = MakeForm(FormKind::kDialog, 20, 20, 100, 100, 0);
  dialog->SetModal(true);
  auto* close = Make<LogWindow>(dialog, 0, 0, 100, 100);
  close->ConnectDefault("Form.Close");
  close->on_stylus_down = [close, &order] {
    order.push_back("close pressed");
    close->FireEvent(nullptr);
  };
  pad_->on_stylus_down = [&] {
    order.push_back("opening");
    dialog->Open();
    order.push_back("returned, depth " + std::to_string(desktop().LoopDepth()));
  };
  // The press at 200,200 misses the dialog, which spans 20 to 120, and makes the pad open it. The
  // nested loop then consumes the release, the tick and the press at 50,50, which closes the
  // dialog. Open returns with only the outer loop running, hence depth 1, and that loop takes the
  // rest until Quit.
  for (const InputEvent& e :
       {InputEvent::StylusDown(200, 200), InputEvent::StylusUp(200, 200), InputEvent::Tick(10),
        InputEvent::StylusDown(50, 50), InputEvent::StylusUp(50, 50), InputEvent::Tick(10)})
    source.events.push_back(e);
  desktop().Run();
  EXPECT_EQ(order, (Log{"opening", "close pressed", "returned, depth 1"}));
  EXPECT_TRUE(desktop().Quit());
  EXPECT_EQ(desktop().LoopDepth(), 0);
  EXPECT_TRUE(desktop().ModalStack().IsEmpty());
  EXPECT_FALSE(dialog->IsOpen());
  // The source is local to the test while the desktop outlives it, so the pointer must be cleared
  // first.
  desktop().SetEventSource(nullptr);
}

TEST_F(InputTest, QuitEndsEveryLoopAndPostedEventsComeFirst) {
  ScriptedSource source;
  desktop().SetEventSource(&source);
  desktop().PostEvent(InputEvent::KeyDown(65));
  desktop().PostEvent(InputEvent::Quit());
  source.events.push_back(InputEvent::KeyDown(66));
  pad_->SetSelectionGroup(&main_->FocusGroup());
  pad_->SelectInGroup();
  desktop().Run();
  EXPECT_EQ(pad_log_, (Log{"KeyDown 65"}));
  // Posted events are used up before the source is asked. The posted Quit ends the loop first, so
  // key 66 is never fetched.
  EXPECT_EQ(source.waits, 0);
  desktop().SetEventSource(nullptr);
}

class SheetForm : public Form {
 public:
  // Takes only the description, the form in which the factory test supplies its data; the kind is
  // fixed here.
  explicit SheetForm(const DescriptionNode& node) : Form(FormKind::kMain, node) {}
};

TEST_F(InputTest, FactoriesBuildByTypeWord) {
  DescriptionNode node;
  node.SetName("Toolbar");
  node.SetType("Frame");
  Window* built = desktop().CreateWindow(main_, node);
  ASSERT_NE(built, nullptr);
  EXPECT_NE(dynamic_cast<Frame*>(built), nullptr);
  EXPECT_EQ(built->Parent(), main_);
  EXPECT_TRUE(built->IsLoaded());
  EXPECT_STREQ(built->Name(), "Toolbar");
  EXPECT_EQ(main_->FindWindow("Toolbar", "Frame"), built);

  node.SetType("Nonsense");
  // An unknown type word yields null from both factories instead of a default object.
  EXPECT_EQ(desktop().CreateWindow(main_, node), nullptr);
  EXPECT_EQ(desktop().CreateForm(node), nullptr);

  desktop().RegisterFormClass(new FormFactory<SheetForm>("Sheet"));
  node.SetType("Sheet");
  Form* sheet = desktop().CreateForm(node);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->IsLoaded());
  // The Frame built earlier is also named Toolbar, but the form search returns the sheet.
  EXPECT_EQ(desktop().FindForm("Toolbar", nullptr), sheet);
  delete sheet;
  // The copied factory answers to a new type word and still builds the same class. A failed lookup
  // would show up too, as dynamic_cast of null gives null.
  desktop().RegisterWindowClass(desktop().FindWindowFactory("Frame")->CopyAs("Box"));
  node.SetType("Box");
  EXPECT_NE(dynamic_cast<Frame*>(desktop().CreateWindow(main_, node)), nullptr);
}

}  // namespace
}  // namespace quillet::test
