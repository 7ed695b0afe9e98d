/*
 * Draws a caption with an optional icon and shadow, and fits the window to it. Label keeps two
 * texts, the pointer caption_ and the string owned_caption_, and DisplayText picks the one that
 * AutoSize measures and the look paints. Changes of icon, alignment, wrapping, formatted text or
 * look run AutoSize, which does nothing until a look is set. AutoSize and LabelLook::Paint must
 * reserve the same room for icon and shadow, or a self-sized label would cut its text.
 */
#include "toolkit/widgets/Label.h"

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {

bool FixesWidth(Align align) {
  return align == alClient || align == alTop || align == alBottom;
}
bool FixesHeight(Align align) {
  return align == alClient || align == alLeft || align == alRight;
}

}  // namespace

Label::Label(Frame* parent, int x, int y, int width, int height, const char* caption,
             TextAlign alignment)
    : HintWindow(parent, x, y, width, height),
      auto_width_(width == 0),
      auto_height_(height == 0),
      text_align_(alignment) {
  SetClassName("Label");
  caption_ = caption;
}

Label::Label(Frame* parent, const DescriptionNode& node) : HintWindow(parent, node) {}

Label::~Label() = default;

const char* Label::DisplayText() const {
  return owned_caption_.empty() ? caption_ : owned_caption_.c_str();
}

Size Label::GetSize() {
  Font* font = look_ ? AsFont(look_->GetFont()) : nullptr;
  return font ? font->TextExtent(caption_) : Size();
}

void Label::SetPlacement(const DescriptionNode& node) {
  const uint8_t count = node.ValueCount();
  uint8_t caption_index = 0;
  // The number of values picks the form: up to 2 put the caption at index 0, 3 or 4 put it at
  // index 2, and 5 or more put it at index 4.
  if (count >= 5) {
    SetBounds(Point(node.ShortValue(0), node.ShortValue(1)),
              Size(node.ShortValue(2), node.ShortValue(3)));
    caption_index = 4;
  } else if (count >= 3) {
    SetBounds(Point(node.ShortValue(0), node.ShortValue(1)), size_);
    caption_index = 2;
  }
  caption_ = node.Value(caption_index);
  if (node.ValueCount() > caption_index + 1) {
    const int32_t align = node.TextAlignValue(caption_index + 1, -1);
    if (align < 0)
      ReportSkinProblem(node, "unknown text alignment \"%s\"", node.Value(caption_index + 1));
    else
      text_align_ = static_cast<TextAlign>(align);
  }
  // The zeros are remembered here, after SetBounds and before AutoSize, because AutoSize
  // overwrites size_ and the request would be lost.
  auto_width_ = size_.width == 0;
  auto_height_ = size_.height == 0;
  // With no text to borrow from the description, later SetCaption calls copy their argument
  // instead of keeping the pointer.
  if (!caption_ || !*caption_) owns_caption_ = true;
  AutoSize();
}

bool Label::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("Icon")) {
    GraphicsRegistry* graphics = GraphicsRegistry::Current();
    const char* name = node.Value(0);
    // Only qualified names (family.image) find icon images.
    Picture* icon = nullptr;
    if (graphics && name && std::strchr(name, '.')) icon = AsPicture(graphics->FindBitmap(name));
    if (!icon) ReportSkinProblem(node, "icon \"%s\" not found", name ? name : "");
    SetIcon(icon);
  } else if (node.NameIs("OwnsCaption")) {
    owns_caption_ = PropertyFlag(node);
  } else if (node.NameIs("WordWrap")) {
    SetWordWrap(PropertyFlag(node));
  } else {
    return HintWindow::SetProperty(node);
  }
  return true;
}

void Label::CaptionChanged() {
  AutoSize();
  Invalidate();
}

void Label::LookChanged() {
  HintWindow::LookChanged();
  AutoSize();
}

bool Label::StylusDown(const InputEvent& event) {
  // The hint (when it shows at the stylus down) comes first; the default
  // event fires either way.
  const bool hinted = HintWindow::StylusDown(event);
  const bool fired = FireEvent(nullptr);
  return hinted || fired;
}

void Label::StoreOwned(const std::string& text) {
  // Assigning to owned_caption_ can move its buffer, so whether caption_ points there is noted
  // before and the pointer renewed after.
  const bool on_owned = caption_ == owned_caption_.c_str();
  owned_caption_ = text;
  if (on_owned) caption_ = owned_caption_.c_str();
}

void Label::SetCaption(const char* text) {
  if (!owns_caption_) {
    Window::SetCaption(text);
    return;
  }
  const std::string copy = text ? text : "";
  // Both tests are needed: when the owned caption is empty and caption_ is still borrowed,
  // SetCaption("") must go on, or the borrowed text would keep showing.
  if (copy == owned_caption_ && caption_ == owned_caption_.c_str()) return;
  owned_caption_ = copy;
  caption_ = owned_caption_.c_str();
  CaptionChanged();
}

void Label::FormatCaptionArgs(const char* format, const CaptionArg* args, size_t count) {
  // The format may be the owned caption itself: format from a copy.
  const std::string pattern = format ? format : (caption_ ? caption_ : "");
  // A borrowed caption_ stays on the pattern, so a null format works repeatedly: "%d items" gives
  // "3 items", then "4 items", while DisplayText returns the owned result.
  StoreOwned(FormatCaptionText(pattern.c_str(), args, count));
  AutoSize();
  Invalidate();
}

void Label::SetIcon(Picture* icon) {
  icon_ = icon;
  AutoSize();
  Invalidate();
}

void Label::SetTextAlign(TextAlign alignment) {
  text_align_ = alignment;
  AutoSize();
  Invalidate();
}

void Label::SetWordWrap(bool wrap) {
  word_wrap_ = wrap;
  AutoSize();
  Invalidate();
}

void Label::AutoSize() {
  if (!look_) return;
  auto* look = dynamic_cast<LabelLook*>(look_);
  const bool shadow = look && look->Shadow();
  Font* font = AsFont(look_->GetFont());
  const char* text = DisplayText();
  int width = size_.width;
  int height = size_.height;
  // Text 40 wide with a shadow, an icon 16 wide and an IconSpace of 4 gives 40 + 1 + 16 + 4 = 61.
  if (auto_width_ && !FixesWidth(align_)) {
    width = font ? font->TextWidth(text) : 0;
    if (shadow) ++width;
    if (icon_) width += icon_->Width() + (look ? look->IconSpace() : 0);
  }
  // Height comes after width because wrapped text is measured against the width just chosen.
  if (auto_height_ && !FixesHeight(align_)) {
    if (!font)
      height = 0;
    else
      height = word_wrap_ ? font->WrappedTextHeight(text, width) : font->TextHeight(text);
    if (shadow) ++height;
  }
  SetBounds(position_, Size(width, height));
}

// --- LabelLook -------------------------------------------------------------------

LabelLook::LabelLook(const LookState& defaults) : Look(defaults) {
  SetTransparent(true);
  shadow_opacity_ = Opacity();
}

bool LabelLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("IconSpace")) {
    icon_space_ = entry.ShortValue(0);
  } else if (entry.NameIs("Shadow")) {
    shadow_ = PropertyFlag(entry);
  } else if (entry.NameIs("ShadowOpacity")) {
    shadow_opacity_ = static_cast<uint8_t>(entry.IntValue(0));
  } else {
    return false;
  }
  return true;
}

void LabelLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  // A window that is not a Label can carry this look too; it gets its window caption, the look's
  // own alignment and no wrapping.
  auto* label = dynamic_cast<Label*>(&window);
  const Rect whole(window.WindowSize());
  const LookState& state = CurrentState();
  // A bitmap is tiled even when the look is transparent; the plain fill happens only with neither
  // bitmap nor transparency.
  if (auto* bitmap = dynamic_cast<FileBitmap*>(state.Bitmap()))
    bitmap->Tile(Rect(bitmap->GetSize()), whole);
  else if (!IsTransparent())
    surface->FillRect(whole);
  Rect text = whole;
  if (shadow_) {
    text.size.width = static_cast<int16_t>(text.size.width - 1);
    text.size.height = static_cast<int16_t>(text.size.height - 1);
  }
  Picture* icon = label ? label->Icon() : nullptr;
  if (icon) {
    icon->Draw(0, 0);
    // Mirrors the sum in AutoSize: a label 61 wide, less 1 for the shadow and 16 + 4 for the icon,
    // leaves the text at x = 20 with its 40 pixels.
    const int shift = icon->Width() + icon_space_;
    text.origin.x = static_cast<int16_t>(text.origin.x + shift);
    text.size.width = static_cast<int16_t>(text.size.width - shift);
  }
  Font* font = AsFont(state.GetFont());
  if (!font) return;
  const char* caption = label ? label->DisplayText() : window.Caption();
  const int align = label ? label->GetTextAlign() : GetTextAlign();
  const bool wrap = label && label->WordWrap();
  // The shadow is drawn first so that the text lies over it. Colour and opacity are then put back,
  // since the last draw uses whatever the surface holds.
  if (shadow_) {
    const Color text_color = state.TextColor();
    surface->SetTextColor(BackColor());
    surface->SetOpacity(shadow_opacity_);
    font->DrawTextInRect(text + Point(1, 1), caption, align, wrap);
    surface->SetTextColor(text_color);
    surface->SetOpacity(Opacity());
  }
  font->DrawTextInRect(text, caption, align, wrap);
}

}  // namespace quillet
