/*
 * Keeps a pixel scroll offset and a bar that counts in steps in agreement, in both directions. A
 * move of the bar fires its default event, and SyncScroll turns the position into pixels. A scroll
 * or client change of the frame runs UpdateScrollBar, which measures the content and sets the
 * bar's range, page and position. The bar's event is blocked while that position is set, so the
 * two directions do not drive each other. Frame and bar hold plain pointers to one another, so
 * letting go has to clear both.
 */
#include "toolkit/widgets/ScrollFrame.h"

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/SkinReport.h"
#include "toolkit/windows/WindowNames.h"

namespace quillet {

namespace {

constexpr char kScrollFrameClass[] = "ScrollFrame";
constexpr char kUpdateScrollBar[] = "UpdateScrollBar";
constexpr char kSyncScroll[] = "SyncScroll";
constexpr const char* kTypeWords[] = {"stHorizontal", "stVertical"};

// ceil(a / b) for b > 0 and any sign of a.
int CeilDiv(int a, int b) {
  // Division truncates toward zero, which is already the ceiling for a negative a: -7 by 2 gives
  // -3, while 7 by 2 gives (7 + 1) / 2 = 4.
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

}  // namespace

ScrollFrame::ScrollFrame(Frame* parent) : Frame(parent, alClient) {
  SetClassName(kScrollFrameClass);
  Initialise();
}

ScrollFrame::ScrollFrame(Frame* parent, int x, int y, int width, int height)
    : Frame(parent, x, y, width, height) {
  SetClassName(kScrollFrameClass);
  Initialise();
}

ScrollFrame::ScrollFrame(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {
  Initialise();
}

void ScrollFrame::Initialise() {
  AddService(new MemberService<ScrollFrame>("ScrollBack", this, &ScrollFrame::ScrollBack));
  AddService(new MemberService<ScrollFrame>("ScrollForward", this, &ScrollFrame::ScrollForward));
  AddService(new MemberService<ScrollFrame>(kSyncScroll, this, &ScrollFrame::SyncScroll));
  Service* update = AddService(
      new MemberService<ScrollFrame>(kUpdateScrollBar, this, &ScrollFrame::UpdateScrollBar));
  Connect(kEventScroll, update);
  Connect(kEventClientChange, update);
}

ScrollFrame::~ScrollFrame() {
  // Cuts the link only while it still points here; a bar that serves another frame keeps that one.
  if (bar_ && bar_->AttachedFrame() == this) bar_->SetAttachedFrame(nullptr);
}

bool ScrollFrame::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("Type")) {
    const int type = WordIndex(node, 0, kTypeWords);
    if (type < 0)
      ReportSkinProblem(node, "unknown scroll type \"%s\"", node.Value(0, ""));
    else
      type_ = static_cast<ScrollType>(type);
  } else if (node.NameIs("ScrollBar")) {
    // The cast gives null both for a name that is not found and for an object of another class, so
    // both end in the same report.
    auto* bar = dynamic_cast<ScrollBar*>(FindObject(node.Value(0)));
    if (!bar)
      ReportSkinProblem(node, "no scroll bar \"%s\"", node.Value(0, ""));
    else
      SetScrollBar(bar);
  } else if (node.NameIs("Step")) {
    SetStep(node.ShortValue(0));
  } else {
    return Frame::SetProperty(node);
  }
  // Also reached after a reported problem: the property is known here, the old value stays, and
  // the base class is not asked.
  return true;
}

void ScrollFrame::SetScrollBar(ScrollBar* bar) {
  if (bar_ && bar_ != bar && bar_->AttachedFrame() == this) bar_->SetAttachedFrame(nullptr);
  bar_ = bar;
  if (!bar_) return;
  // A bar serves one frame: the frame it served before forgets it, or that frame
  // would keep a pointer to it after the bar is gone.
  ScrollFrame* previous = bar_->AttachedFrame();
  if (previous && previous != this) previous->bar_ = nullptr;
  bar_->SetAttachedFrame(this);
  bar_->ConnectDefault(FindService(kSyncScroll));
  UpdateScrollBar();
}

void ScrollFrame::SetStep(int step) {
  step_ = static_cast<int16_t>(step);
  UpdateScrollBar();
}

void ScrollFrame::ScrollBack() {
  if (bar_) bar_->DecPosition();
}

void ScrollFrame::ScrollForward() {
  if (bar_) bar_->IncPosition();
}

void ScrollFrame::SyncScroll() {
  if (!bar_) return;
  // Position 3 at step 20 is an offset of 60 pixels.
  const int offset = bar_->Position() * step_;
  if (type_ == ScrollType::kVertical)
    SetScroll(Point(0, offset));
  else
    SetScroll(Point(offset, 0));
}

int ScrollFrame::ContentLength() const {
  const bool vertical = type_ == ScrollType::kVertical;
  const Align start = vertical ? alTop : alLeft;
  int content = 0;
  for (uint16_t i = 0; i < children_.Count(); ++i) {
    const Window* child = children_[i];
    // Hidden children take up no scroll length, nor do those docked at another edge.
    if (child->IsVisible() && child->Alignment() == start)
      content += vertical ? child->Height() : child->Width();
  }
  for (uint16_t i = 0; i < spaces_.Count(); ++i)
    if (spaces_[i]->Alignment() == start) content += spaces_[i]->Thickness();
  return content;
}

void ScrollFrame::UpdateScrollBar() {
  if (!bar_) return;
  const bool vertical = type_ == ScrollType::kVertical;
  // A step below one pixel would divide by zero.
  const int step = step_ > 0 ? step_ : 1;
  const int viewport =
      vertical ? size_.height - border_.VerticalTotal() : size_.width - border_.HorizontalTotal();
  const int offset = vertical ? scroll_offset_.y : scroll_offset_.x;
  const int content = ContentLength();
  const int total = CeilDiv(content, step);
  // Content that fits hides nothing: the page is the whole range.
  const int hidden = content > viewport ? CeilDiv(content - viewport, step) : 0;
  // With content 250, viewport 100 and step 20 the total is 13 and hidden is 8, so the page is 5.
  // The last position, 8, stands for 160 pixels, enough to reach the final 150.
  bar_->SetRangePage(total, total - hidden);
  if (viewport < content) {
    Event* moved = bar_->FindEvent(nullptr);
    // Without the block, an offset of 150 at step 20 would become position 8, and SyncScroll would
    // push the content on to 160.
    if (moved) moved->Block();
    bar_->SetPosition(CeilDiv(offset, step));
    if (moved) moved->Unblock();
    // Pulls the content back when its end has left the viewport's far edge: offset 160 with
    // content 250 and viewport 100 becomes 150.
    if (content < viewport + offset)
      SetScroll(vertical ? Point(0, content - viewport) : Point(content - viewport, 0));
  } else {
    SetScroll(Point(0, 0));
  }
  // The bar is a window of its own, and the new range may have shown it, so a hidden frame hides
  // it again.
  if (!visible_) bar_->Hide();
}

void ScrollFrame::Shown() {
  Frame::Shown();
  if (!bar_) return;
  if (bar_->Page() < bar_->Range())
    bar_->Show();
  else
    bar_->Hide();
  bar_->Invalidate();
}

void ScrollFrame::Hidden() {
  Frame::Hidden();
  if (bar_) bar_->Hide();
}

}  // namespace quillet
