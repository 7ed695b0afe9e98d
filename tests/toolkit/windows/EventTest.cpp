// Named events, services, connections and the deferred-call queue.
#include <gtest/gtest.h>

#include "tests/toolkit/windows/WindowsTestSupport.h"
#include "toolkit/windows/WindowNames.h"

namespace quillet::test {
namespace {

// Follows a named event from the window that fires it, through its connections, to the services
// that get called. Events and services are looked up by name and made on first request, and firing
// puts calls in a desktop-wide queue that is drained before the firing returns. Much of the suite
// is about lifetime: a service may delete windows, forms or the event's own source while calls are
// still waiting. The fixture supplies a named main form, not yet open, and one named window in it;
// tests that need painting open the form themselves.
class EventTest : public DesktopTest {
 protected:
  EventTest() {
    form_ = MakeForm(FormKind::kMain, 0, 0, kScreenWidth, kScreenHeight, 0);
    form_->SetName("Main");
    window_ = Make<LogWindow>(form_, 0, 0, 10, 10);
    window_->SetName("Button");
  }
  LogForm* form_;
  LogWindow* window_;
};

// Firing looks an event up without making it, while FindEvent makes it on demand. That is why the
// list stays empty until FindEvent is called.
TEST_F(EventTest, FiringAnEventNobodyConnectedCreatesNothing) {
  EXPECT_FALSE(window_->FireEvent("Show"));
  EXPECT_FALSE(window_->FireEvent(nullptr));
  EXPECT_TRUE(window_->Events().IsEmpty());
  // Created, but without connections, it still reports false.
  ASSERT_NE(window_->FindEvent("Show"), nullptr);
  EXPECT_FALSE(window_->FireEvent("Show"));
}

// Events and services are separate sets of names: "Resize" is an event alone, "Refresh" a service
// alone, and "Show" both. Names are case-sensitive, and the form knows some that a plain window
// does not.
TEST_F(EventTest, OnlyKnownNamesAreCreated) {
  struct Case {
    Window* window;
    const char* name;
    bool event;
    bool service;
  };
  const Case cases[] = {
      {window_, "Default", true, false}, {window_, "Show", true, true},
      {window_, "Hide", true, true},     {window_, "Resize", true, false},
      {window_, "Select", true, false},  {window_, "Invalidate", false, true},
      {window_, "Refresh", false, true}, {window_, "Scroll", false, false},
      {window_, "Open", false, false},   {window_, "show", false, false},
      {form_, "Scroll", true, false},    {form_, "ClientChange", true, false},
      {form_, "Open", false, true},      {form_, "Close", false, true},
      {form_, "ShutDown", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.window->FindEvent(c.name) != nullptr, c.event);
    EXPECT_EQ(c.window->FindService(c.name) != nullptr, c.service);
  }
  // Found again, not made twice.
  EXPECT_EQ(window_->FindEvent("Show"), window_->FindEvent("Show"));
  // A null name stands for the "Default" event.
  EXPECT_EQ(window_->FindEvent(nullptr), window_->FindEvent("Default"));
}

TEST_F(EventTest, WindowsFireTheirBuiltInEvents) {
  auto* frame = Make<Frame>(form_, 0, 0, 100, 100);
  struct Case {
    const char* event;
    std::function<void()> action;
  };
  // The order matters, because the cases share one frame and an event fires just on a real change.
  // "Hide" must come before "Show", since showing a visible frame would fire nothing.
  const Case cases[] = {
      {"Hide", [&] { frame->Hide(); }},
      {"Show", [&] { frame->Show(); }},
      {"Resize", [&] { frame->SetBounds(Point(0, 0), Size(90, 100)); }},
      {"Select", [&] { frame->Select(true); }},
      {"Scroll", [&] { frame->SetScroll(Point(0, 7)); }},
      {"ClientChange", [&] { frame->SetBorder(Margins(2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // A fresh service for each case keeps the counts apart; its destruction at the end of the pass
    // removes the connection.
    CountingService service;
    ASSERT_TRUE(frame->Connect(c.event, &service));
    c.action();
    EXPECT_EQ(service.calls, 1);
    EXPECT_EQ(service.last_argument, frame);
    c.action();  // no change the second time
    EXPECT_EQ(service.calls, 1);
  }
}

// Blocks nest: after two calls to Block, one Unblock still leaves the event silent, and the second
// lets it fire again.
TEST_F(EventTest, BlockingCounts) {
  CountingService service;
  ASSERT_TRUE(window_->Connect("Select", &service));
  Event* event = window_->FindEvent("Select");
  event->Block();
  event->Block();
  EXPECT_FALSE(window_->FireEvent("Select"));
  event->Unblock();
  EXPECT_FALSE(window_->FireEvent("Select"));
  event->Unblock();
  EXPECT_TRUE(window_->FireEvent("Select"));
  EXPECT_EQ(service.calls, 1);
  // With no argument given, the service receives the window that fired.
  EXPECT_EQ(service.last_argument, window_);
  // A blocked service is skipped, the others still run.
  CountingService other;
  window_->Connect("Select", &other);
  service.Block();
  EXPECT_TRUE(window_->FireEvent("Select", nullptr));
  EXPECT_EQ(service.calls, 1);
  EXPECT_EQ(other.calls, 1);
}

// The first firing queues S1 and S2. While S1 runs, the nested firing adds S3 behind S2 and drains
// the queue, so S2 and S3 both run before S1 continues. The outer firing then finds nothing left.
TEST_F(EventTest, CallsRunInTheOrderTheyWereQueued) {
  Log order;
  CountingService s1("S1", &order), s2("S2", &order), s3("S3", &order);
  Window* other = Make<Window>(form_, 0, 0, 5, 5);
  window_->Connect("Default", &s1);
  window_->ConnectDefault(&s2);
  other->Connect("Default", &s3);
  s1.action = [&] {
    order.push_back("S1 fires B");
    other->FireEvent(nullptr);
    order.push_back("S1 returns");
  };
  EXPECT_TRUE(window_->FireEvent(nullptr));
  // The nested firing drains the same queue: S2 was waiting before S3.
  EXPECT_EQ(order, (Log{"S1", "S1 fires B", "S2", "S3", "S1 returns"}));
  EXPECT_TRUE(desktop().Calls().IsEmpty());
}

// All three calls are queued before First runs. Deleting the victim destroys its "Hide" service,
// so the middle call is dropped while the one behind it still runs.
TEST_F(EventTest, DestroyedWindowsQueuedCallsNeverRun) {
  Log order;
  CountingService first("First", &order);
  Window* victim = Make<Window>(form_, 0, 0, 5, 5);
  // The second connection calls the victim's own "Hide" service.
  Service* victim_hide = victim->FindService("Hide");
  ASSERT_NE(victim_hide, nullptr);
  window_->ConnectDefault(&first);
  window_->ConnectDefault(victim_hide);
  CountingService last("Last", &order);
  window_->ConnectDefault(&last);
  first.action = [&] { delete victim; };
  EXPECT_TRUE(window_->FireEvent(nullptr));
  EXPECT_EQ(order, (Log{"First", "Last"}));
  // The fixture's own window is the one child left.
  EXPECT_EQ(form_->Children().Count(), 1);
}

// Here the second service is still alive; its call is dropped because the window it would receive
// as argument is gone. The deletion happens inside Select, so Select must not touch the window
// after firing.
TEST_F(EventTest, CallsWithADestroyedArgumentAreDropped) {
  Log order;
  CountingService first("First", &order), second("Second", &order);
  Window* victim = Make<Window>(form_, 0, 0, 5, 5);
  victim->Connect("Select", &first);
  victim->Connect("Select", &second);
  first.action = [&] { delete victim; };
  victim->Select(true);  // fires "Select" with the window as argument
  EXPECT_EQ(order, (Log{"First"}));
}

// The link is known at both ends, so whichever side dies first removes itself from the other and
// leaves no dangling pointer.
TEST_F(EventTest, DestroyingAServiceOrEventDisconnectsIt) {
  auto* service = new CountingService();
  window_->Connect("Show", service);
  window_->Connect("Hide", service);
  EXPECT_EQ(service->Events().Count(), 2);
  delete service;
  EXPECT_TRUE(window_->FindEvent("Show")->Connections().IsEmpty());
  EXPECT_FALSE(window_->FireEvent("Show"));

  CountingService survivor;
  {
    Window* doomed = Make<Window>(form_, 0, 0, 5, 5);
    doomed->Connect("Show", &survivor);
    ASSERT_EQ(survivor.Events().Count(), 1);
    delete doomed;
  }
  EXPECT_TRUE(survivor.Events().IsEmpty());
}

TEST_F(EventTest, HideServiceDestroyingTheWindowOrForm) {
  form_->Open();
  auto* bar = Make<Window>(form_, 1, 20, alTop);
  auto* below = Make<Window>(form_, 1, 30, alTop);
  // Paints what opening left pending, so the single paint counted below comes from hiding the bar.
  desktop().Update();
  CountingService destroy_bar;
  destroy_bar.action = [&] { delete bar; };
  bar->FindEvent("Hide")->Connect(&destroy_bar);
  bar->Hide();
  EXPECT_EQ(destroy_bar.calls, 1);
  EXPECT_EQ(below->VisibleRect(), Rect(0, 0, 240, 30));
  ASSERT_EQ(form_->PendingPaints().Count(), 1);
  // Just the 20 rows the bar covered need painting again.
  EXPECT_EQ(form_->PendingPaints()[0]->rect, Rect(0, 0, 240, 20));

  LogForm* dialog = new LogForm(FormKind::kDialog, 10, 10, 50, 50);
  dialog->colour = 0x001F;
  dialog->Loaded();
  dialog->Open();
  desktop().Update();
  // The dialog covers 10 to 59 in both directions, so (20, 50) lies inside it and shows its colour
  // until it closes.
  ASSERT_EQ(screen().At(20, 50), 0x001F);
  CountingService release;
  // The form is released in the middle of its own Close, which must still finish removing it from
  // the desktop and activating the main form.
  release.action = [&] { dialog->Release(); };
  dialog->FindEvent("Hide")->Connect(&release);
  dialog->Close();
  EXPECT_EQ(release.calls, 1);
  EXPECT_EQ(desktop().Forms().Count(), 1);
  EXPECT_EQ(desktop().ActiveForm(), form_);
  desktop().Update();
  EXPECT_EQ(screen().At(20, 50), form_->colour);
}

// The part after the last dot names the service and the part before it the window.
// "Form.Panel.Ok.Show" is thus the "Show" service of "Form.Panel.Ok". A path without a dot refers
// to the window itself, "Form" to its form, and "Core" is followed by a form's name.
TEST_F(EventTest, ServicePathsSplitAtTheLastDot) {
  auto* panel = Make<Frame>(form_, 0, 0, 100, 100);
  panel->SetName("Panel");
  auto* ok = Make<Window>(panel, 0, 0, 10, 10);
  ok->SetName("Ok");
  struct Case {
    Window* from;
    const char* path;
    Service* expected;
  };
  const Case cases[] = {
      {window_, "Hide", window_->FindService("Hide")},
      {window_, "Form.Close", form_->FindService("Close")},
      {window_, "Form.Panel.Ok.Show", ok->FindService("Show")},
      {window_, "Core.Main.Panel.Ok.Refresh", ok->FindService("Refresh")},
      {window_, "Core.Main.Open", form_->FindService("Open")},
      {window_, "Core.Other.Open", nullptr},
      {window_, "Form.Panel.Ok.Nothing", nullptr},
      {window_, "Form.Missing.Show", nullptr},
      {window_, "Nothing", nullptr},
      {window_, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "(null)");
    EXPECT_EQ(window_->FindService(c.path), c.expected);
  }
  // Service paths connect across windows.
  ASSERT_TRUE(window_->ConnectDefault("Form.Panel.Ok.Hide"));
  // An unresolved path makes the connection fail and leaves the earlier one in place.
  EXPECT_FALSE(window_->ConnectDefault("Form.Panel.Ok.Nope"));
  EXPECT_TRUE(ok->IsVisible());
  window_->FireEvent(nullptr);
  EXPECT_FALSE(ok->IsVisible());
}

TEST_F(EventTest, FormServicesOpenAndClose) {
  Window* button = window_;
  button->ConnectDefault("Form.Open");
  button->FireEvent(nullptr);
  EXPECT_TRUE(form_->IsOpen());
  // A service can be connected to an event directly as well as by path; hiding the button then
  // closes the form it sits in.
  button->FindEvent("Hide")->Connect(form_->FindService("Close"));
  button->Hide();
  EXPECT_FALSE(form_->IsOpen());
}

TEST_F(EventTest, ShutDownServiceEndsTheLoop) {
  int hooked = 0;
  // The hook is a plain function pointer, so the lambda cannot capture; the counter reaches it
  // through the context pointer.
  desktop().SetShutdownHook([](void* context) { ++*static_cast<int*>(context); }, &hooked);
  window_->ConnectDefault(desktop().GetShutdownService());
  window_->FireEvent(nullptr);
  EXPECT_TRUE(desktop().Quit());
  EXPECT_EQ(hooked, 1);
}

}  // namespace
}  // namespace quillet::test
