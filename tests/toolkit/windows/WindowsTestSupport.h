// Fixtures for the window system tests: an in-memory screen, windows that
// fill themselves with one colour and log what happens to them, and a
// desktop to hold the forms.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/graphics/ScreenSurface.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/Window.h"

namespace quillet {
// Readable geometry in test failures.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.Left() << "," << r.Top() << " " << r.Width() << "x" << r.Height() << ")";
}
inline void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << "," << p.y << ")";
}
}  // namespace quillet

namespace quillet::test {

inline constexpr int kScreenWidth = 240;
inline constexpr int kScreenHeight = 320;

// A portrait 240 x 320 screen in ordinary memory that counts the pixels
// copied onto it and can be filled with a marker colour, so that tests see
// exactly which pixels a present wrote.
class MemoryScreen : public ScreenSurface {
 public:
  MemoryScreen() : ScreenSurface(0), frame_(size_t{kScreenWidth} * kScreenHeight, 0) {
    SetSize(Size(kScreenWidth, kScreenHeight));
    SetFrameBuffer(frame_.data());
  }
  void ApplyOrientationSize() override {
    SetSize(Orientation() == 1 ? Size(kScreenHeight, kScreenWidth)
                               : Size(kScreenWidth, kScreenHeight));
  }
  void CopyFrom(Surface& source, const Rect& r, const Point& p) override {
    Rect src;
    Point dst;
    if (ClipCopy(source, r, p, src, dst)) {
      ++copies_;
      copied_pixels_ += src.Area();
    }
    ScreenSurface::CopyFrom(source, r, p);
  }

  // Logical pixel (x, y).
  Pixel565 At(int x, int y) { return *PixelAddress(x, y); }
  // Every logical pixel := colour; counters reset.
  void Fill(Pixel565 colour) {
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) *PixelAddress(x, y) = colour;
    ResetCounters();
  }
  // Pixels that are not `colour`.
  long CountNot(Pixel565 colour) {
    long n = 0;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) n += *PixelAddress(x, y) != colour;
    return n;
  }
  void ResetCounters() {
    copies_ = 0;
    copied_pixels_ = 0;
  }
  int Copies() const { return copies_; }
  long CopiedPixels() const { return copied_pixels_; }

 private:
  std::vector<Pixel565> frame_;
  int copies_ = 0;
  long copied_pixels_ = 0;
};

// What a LogWindow saw, in order ("StylusDown 10 20", "Tap", "Resized", ...).
using Log = std::vector<std::string>;

// Adds colour filling and a log of the input and hooks to a window class.
template <typename Base>
class Logged : public Base {
 public:
  using Base::Base;

  Pixel565 colour = 0;
  Log* log = nullptr;
  // Called from StylusDown / OnTimer when set (for destruction tests).
  std::function<void()> on_stylus_down;
  std::function<void()> on_timer;
  int draws = 0;

  void Draw() override {
    ++draws;
    Surface* s = Surface::Current();
    s->SetFillColor(Color(colour));
    s->FillRect(Rect(this->WindowSize()));
  }
  bool StylusDown(const InputEvent& e) override {
    Note("StylusDown", e.Position());
    if (on_stylus_down) {
      // The handler may destroy this window (and with it the member).
      const std::function<void()> handler = on_stylus_down;
      handler();
      return true;
    }
    Base::StylusDown(e);
    return true;
  }
  bool StylusUp(const InputEvent& e) override {
    Note("StylusUp", e.Position());
    Base::StylusUp(e);
    return true;
  }
  bool StylusMove(const InputEvent& e) override {
    Note("StylusMove", e.Position());
    return Base::StylusMove(e);
  }
  bool Tap(const Point& p) override {
    Note("Tap", p);
    return Base::Tap(p);
  }
  bool DoubleTap(const InputEvent& e) override {
    Note("DoubleTap", e.Position());
    return Base::DoubleTap(e);
  }
  bool Hold(const Point& p) override {
    Note("Hold", p);
    return Base::Hold(p);
  }
  bool DragStart(const InputEvent& e) override {
    Note("DragStart", e.Position());
    return Base::DragStart(e);
  }
  void StylusCancel() override {
    Add("StylusCancel");
    Base::StylusCancel();
  }
  void Resized() override {
    Add("Resized");
    Base::Resized();
  }
  void OnTimer() override {
    Add("OnTimer");
    if (on_timer) {
      const std::function<void()> handler = on_timer;
      handler();
    }
  }
  bool KeyDown(int32_t key) override {
    Add("KeyDown " + std::to_string(key));
    return Base::KeyDown(key);
  }

 private:
  void Add(const std::string& s) {
    if (log) log->push_back(s);
  }
  void Note(const char* what, const Point& p) {
    Add(std::string(what) + " " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
};

using LogWindow = Logged<Window>;
using LogFrame = Logged<Frame>;

// A form that paints itself in one colour and logs input, activation and keys.
class LogForm : public Logged<Form> {
 public:
  using Logged<Form>::Logged;
  int activations = 0;
  void ActiveChanged() override { ++activations; }
};

// A window of class T (constructor arguments args), finished with Loaded().
// Owned by its parent.
template <typename T, typename... Args>
T* Make(Args&&... args) {
  T* window = new T(std::forward<Args>(args)...);
  window->Loaded();
  return window;
}

// Counts its invocations and remembers the last argument.
class CountingService : public Service {
 public:
  explicit CountingService(const char* name = "Count", Log* log = nullptr)
      : Service(name), log_(log) {}
  void Invoke(void* argument) override {
    ++calls;
    last_argument = argument;
    if (log_) log_->push_back(Name());
    if (action) action();
  }
  int calls = 0;
  void* last_argument = nullptr;
  std::function<void()> action;

 private:
  Log* log_;
};

// A desktop over a MemoryScreen, torn down in the right order.
class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest()
      : screen_(std::make_unique<MemoryScreen>()), desktop_(std::make_unique<Desktop>()) {}
  ~DesktopTest() override {
    forms_.clear();
    desktop_.reset();
    screen_.reset();
  }

  // A form owned by the test, built with the given kind and bounds, loaded
  // (not opened).
  LogForm* MakeForm(FormKind kind, int x, int y, int w, int h, Pixel565 colour) {
    auto form = std::make_unique<LogForm>(kind, x, y, w, h);
    form->colour = colour;
    form->log = &log_;
    form->Loaded();
    forms_.push_back(std::move(form));
    return forms_.back().get();
  }

  Desktop& desktop() { return *desktop_; }
  MemoryScreen& screen() { return *screen_; }

  std::unique_ptr<MemoryScreen> screen_;
  std::unique_ptr<Desktop> desktop_;
  std::vector<std::unique_ptr<LogForm>> forms_;
  Log log_;
};

}  // namespace quillet::test
