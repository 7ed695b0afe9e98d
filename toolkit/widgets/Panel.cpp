/*
 * Supplies a container painted by its look and a thin separator that draws itself. Panel adds
 * little to Frame beyond a class name and a tag, leaving the drawing to PanelLook. Bevel's
 * alignment decides both its thickness and the direction of its lines, so align_ must be set
 * before ApplySizeRule runs.
 */
#include "toolkit/widgets/Panel.h"

#include <cstring>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {
constexpr char kPanelClass[] = "Panel";
constexpr char kBevelClass[] = "Bevel";
constexpr uint8_t kBevelOpacity = 20;
}  // namespace

Panel::Panel(Frame* parent, Align align, int32_t tag) : Frame(parent, align), tag_(tag) {
  SetClassName(kPanelClass);
}

Panel::Panel(Frame* parent, int width, int height, Align align, int32_t tag)
    : Frame(parent, width, height, align), tag_(tag) {
  SetClassName(kPanelClass);
}

Panel::Panel(Frame* parent, int x, int y, int width, int height, int32_t tag)
    : Frame(parent, x, y, width, height), tag_(tag) {
  SetClassName(kPanelClass);
}

Panel::Panel(Frame* parent, const DescriptionNode& node) : Frame(parent, node) {}

Panel::~Panel() = default;

PanelLook::PanelLook(const LookState& defaults) : Look(defaults) {
  SetTransparent(false);
}

void PanelLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  const Rect whole(window.WindowSize());
  // The cast gives null for no bitmap as well as for another kind of bitmap, and both cases end in
  // the plain fill.
  if (auto* bitmap = dynamic_cast<FileBitmap*>(CurrentState().Bitmap()))
    bitmap->DrawNinePart(whole, Bevel());
  else
    surface->FillRect(whole);
}

Bevel::Bevel(Frame* parent, Align align, bool raised) : Window(parent, align), raised_(raised) {
  SetClassName(kBevelClass);
  ApplySizeRule();
}

Bevel::Bevel(Frame* parent, const DescriptionNode& node) : Window(parent, node) {}

void Bevel::SetPlacement(const DescriptionNode& node) {
  // The -1 default tells a missing or unknown alignment from a real one. Both become alNone, but
  // only a value that was actually written is reported.
  const int32_t align = node.AlignValue(0, -1);
  if (align < 0 && node.ValueCount() > 0)
    ReportSkinProblem(node, "unknown alignment \"%s\"", node.Value(0));
  align_ = align < 0 ? alNone : static_cast<Align>(align);
  // The null test protects strcmp when no style is given. Any other style leaves the bevel sunken.
  raised_ = node.Value(1) && std::strcmp(node.Value(1), "bsRaised") == 0;
  ApplySizeRule();
}

// Only the thickness is forced: 100 by 30 becomes 100 by 2 for alTop and 2 by 30 for alLeft. Other
// alignments keep their size.
void Bevel::ApplySizeRule() {
  if (align_ == alTop || align_ == alBottom)
    SetBounds(position_, Size(size_.width, 2));
  else if (align_ == alLeft || align_ == alRight)
    SetBounds(position_, Size(2, size_.height));
}

void Bevel::Draw() {
  Surface* surface = Surface::Current();
  if (!surface) return;
  const bool horizontal = align_ == alTop || align_ == alBottom;
  if (!horizontal && align_ != alLeft && align_ != alRight) return;
  surface->SetOpacity(kBevelOpacity);
  // These are offsets across the two-pixel thickness. Raised puts white at 0 and black at 1;
  // sunken swaps them.
  const int dark = raised_ ? 1 : 0;
  const int light = raised_ ? 0 : 1;
  surface->SetPenColor(Color(0, 0, 0));
  if (horizontal)
    surface->HLine(0, dark, size_.width);
  else
    surface->VLine(dark, 0, size_.height);
  surface->SetPenColor(Color(255, 255, 255));
  if (horizontal)
    surface->HLine(0, light, size_.width);
  else
    surface->VLine(light, 0, size_.height);
  // Later drawing may use the same surface, so full opacity is set again; otherwise it would come
  // out faint.
  surface->SetOpacity(255);
}

}  // namespace quillet
