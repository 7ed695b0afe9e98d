/*
 * Turns stylus, key and timer input into clicks on a pressable control, and draws that control.
 * The input methods change pressed_ and then call StateChanged, which repaints and, for a repeat
 * button, starts or stops the timer. The type decides where Click is called: a toggle clicks at
 * each flip, a normal button on release, a repeat button at the press and again from OnTimer. On
 * the look's side PrepareState picks the state by the enabled and default flags, and Paint adds
 * the pressed flag to choose the slice or shade.
 */
#include "toolkit/widgets/Button.h"

#include <algorithm>

#include "toolkit/graphics/FileBitmap.h"
#include "toolkit/graphics/Font.h"
#include "toolkit/graphics/GraphicsRegistry.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Surface.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/sound/SoundSystem.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/LookProperties.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {

constexpr char kButtonClass[] = "Button";
// The order must follow the values of ButtonType, because SetProperty casts the word's index to
// the enum: "btRepeat" at index 2 becomes kRepeat.
constexpr const char* kTypeWords[] = {"btNormal", "btToggle", "btRepeat"};

// The subtraction is done in int and stops at 0; a channel of 20 darkened by 32 gives 0, where a
// plain byte would wrap to 244.
Color Darkened(const Color& c, int amount) {
  auto channel = [amount](uint8_t v) { return static_cast<uint8_t>(std::max(0, v - amount)); };
  return Color(channel(c.Red()), channel(c.Green()), channel(c.Blue()));
}

}  // namespace

bool MaskAllows(Picture& mask, int x, int y) {
  const Color c = mask.ColorAt(x, y);
  return !(c.Red() == 0 && c.Green() == 0 && c.Blue() == 0);
}

Button::Button(Frame* parent, int x, int y, int width, int height, ButtonType type)
    : Window(parent, x, y, width, height), type_(type) {
  SetClassName(kButtonClass);
}

Button::Button(Frame* parent, int x, int y, int width, int height, const char* caption,
               Picture* glyph)
    : Window(parent, x, y, width, height), glyph_(glyph) {
  SetClassName(kButtonClass);
  caption_ = caption;
}

Button::Button(Frame* parent, const DescriptionNode& node) : Window(parent, node) {}

Button::~Button() {
  // The form was given a bare pointer to this button, so it must be withdrawn before the button
  // goes away.
  if ((default_ || cancel_) && form_) form_->RemoveKeyHandler(this);
}

void Button::SetPlacement(const DescriptionNode& node) {
  Window::SetPlacement(node);
  // A node with fewer values leaves the present caption alone.
  if (node.ValueCount() > 4) caption_ = node.Value(4);
  // Without value 5 the glyph stays as it is; a name that finds no picture clears it and is
  // reported.
  if (const char* name = node.Value(5)) {
    GraphicsRegistry* graphics = GraphicsRegistry::Current();
    glyph_ = graphics ? AsPicture(graphics->FindBitmap(name)) : nullptr;
    if (!glyph_) ReportSkinProblem(node, "glyph \"%s\" not found", name);
  }
}

bool Button::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("Type")) {
    // An unknown word is reported and type_ keeps its earlier value.
    const int type = WordIndex(node, 0, kTypeWords);
    if (type < 0)
      ReportSkinProblem(node, "unknown button type \"%s\"", node.Value(0, ""));
    else
      type_ = static_cast<ButtonType>(type);
  } else if (node.NameIs("Default")) {
    SetDefault(PropertyFlag(node));
  } else if (node.NameIs("Cancel")) {
    SetCancel(PropertyFlag(node));
  } else {
    return Window::SetProperty(node);
  }
  return true;
}

// One registration serves both flags, so the button leaves the form's handlers only when default_
// and cancel_ are both false.
void Button::UpdateKeyHandler() {
  if (!form_) return;
  if (default_ || cancel_)
    form_->AddKeyHandler(this);
  else
    form_->RemoveKeyHandler(this);
}

void Button::SetDefault(bool is_default) {
  if (is_default == default_) return;
  default_ = is_default;
  UpdateKeyHandler();
  Invalidate();
}

// Needs no repaint, unlike SetDefault, since the look draws a default button differently but does
// not consult the cancel flag.
void Button::SetCancel(bool is_cancel) {
  if (is_cancel == cancel_) return;
  cancel_ = is_cancel;
  UpdateKeyHandler();
}

void Button::SetGlyph(Picture* glyph) {
  glyph_ = glyph;
  Invalidate();
}

void Button::Shown() {
  Window::Shown();
  // A press left over from before is dropped without a click. A toggle is exempt because pressed_
  // is its lasting value.
  if (pressed_ && type_ != ButtonType::kToggle) {
    pressed_ = false;
    if (type_ == ButtonType::kRepeat) StopTimer();
  }
}

void Button::Press() {
  // A second press while already pressed is ignored, so repeated key downs neither click again nor
  // restart the repeat delay.
  if (!enabled_ || pressed_) return;
  pressed_ = true;
  StateChanged();
  if (type_ == ButtonType::kToggle) Click();
}

// Clicks for normal and toggle buttons; a repeat button has already clicked at the press, and here
// only its timer stops.
void Button::Release() {
  if (!pressed_) return;
  pressed_ = false;
  StateChanged();
  if (type_ != ButtonType::kRepeat) Click();
}

void Button::Toggle() {
  if (pressed_)
    Release();
  else
    Press();
}

// Callers store the new pressed_ first, because both the repaint and the timer branch read it.
void Button::StateChanged() {
  Invalidate();
  if (type_ != ButtonType::kRepeat) return;
  if (pressed_) {
    StartTimer(kRepeatPeriodMs);
    // Both counters are reset at each press, so sliding off and back on starts again with the long
    // delay and the slow period.
    repeat_delay_ = kRepeatDelay;
    repeat_count_ = kRepeatCount;
    Click();
  } else {
    StopTimer();
  }
}

// With the timer at 50 ms, the ticks from 50 to 250 ms use up the delay of 5 and the tick at 300
// ms gives the first repeat. The twentieth repeat, at 1250 ms, brings repeat_count_ to 0 and
// switches the timer to 15 ms. From then on the counter stays 0, so the timer is not restarted at
// each tick.
void Button::OnTimer() {
  if (type_ != ButtonType::kRepeat || !enabled_ || !pressed_) return;
  if (repeat_delay_ > 0) {
    --repeat_delay_;
    return;
  }
  if (repeat_count_ > 0) {
    if (--repeat_count_ == 0) StartTimer(kFastRepeatMs);
  }
  Click();
}

void Button::Click() {
  if (auto* look = dynamic_cast<ButtonLook*>(look_); look && look->Sound()) {
    if (SoundSystem* sounds = SoundSystem::Instance()) {
      // Stopped first so that fast repeats start the sound afresh instead of meeting one still
      // playing.
      sounds->Stop(look->Sound());
      sounds->Play(look->Sound(), false);
    }
  }
  FireEvent(nullptr);
}

// The key counts as taken even when Press ignores it, as it does for a disabled button.
bool Button::KeyDown(int32_t key) {
  if (!(default_ && key == kEnterKey) && !(cancel_ && key == kEscapeKey)) return false;
  Press();
  return true;
}

bool Button::KeyUp(int32_t key) {
  if (!(default_ && key == kEnterKey) && !(cancel_ && key == kEscapeKey)) return false;
  Release();
  return true;
}

bool Button::HitTest(const Point& point) {
  if (!Rect(size_).ContainsPoint(point)) return false;
  auto* look = dynamic_cast<ButtonLook*>(look_);
  if (!look || !look->Mask()) return true;
  auto* bitmap = AsPicture(look->Bitmap());
  if (!bitmap) return true;
  const int side = look->Side();
  int x = point.x;
  // Maps a column of the button to one of the bitmap, as Paint lays out the slices. With side 10,
  // button width 100 and bitmap width 30, column 95 maps to 25, column 50 to 10, and column 4
  // stays 4. The whole middle is judged by the single column at `side`.
  if (x >= size_.width - side)
    x = bitmap->Width() - (size_.width - x);
  else if (x > side)
    x = side;
  // The mask is the fourth slice, so with a height of 20 row 5 of the button is tested at row 65.
  return MaskAllows(*bitmap, x, point.y + 3 * look->Height());
}

bool Button::StylusDown(const InputEvent& event) {
  if (!HitTest(LocalPoint(*this, event))) return false;
  // A toggle flips, the other types go down; a repeat button then clicks inside StateChanged.
  pressed_ = type_ == ButtonType::kToggle ? !pressed_ : true;
  StateChanged();
  if (type_ == ButtonType::kToggle) Click();
  return true;
}

// Sliding off releases the button without a click and sliding back presses it again. A repeat
// button stops repeating outside and clicks at once on re-entry.
bool Button::StylusMove(const InputEvent& event) {
  if (type_ == ButtonType::kToggle) return true;
  if (HitTest(LocalPoint(*this, event)) != pressed_) {
    pressed_ = !pressed_;
    StateChanged();
  }
  return true;
}

bool Button::StylusUp(const InputEvent&) {
  // When the stylus has slid off, pressed_ is already false and no click follows.
  if (!pressed_ || type_ == ButtonType::kToggle) return true;
  pressed_ = false;
  StateChanged();
  if (type_ == ButtonType::kNormal) Click();
  return true;
}

// --- ButtonLook -------------------------------------------------------------------

ButtonLook::ButtonLook(const LookState& defaults) : Look(defaults) {}

// The sub-states are cloned because each look owns its own; the sound is shared by pointer.
ButtonLook::ButtonLook(const ButtonLook& other)
    : Look(other),
      height_(other.height_),
      side_(other.side_),
      icon_space_(other.icon_space_),
      offset_(other.offset_),
      shift_(other.shift_),
      mask_(other.mask_),
      sound_(other.sound_),
      normal_(other.normal_ ? new LookState(*other.normal_) : nullptr),
      default_(other.default_ ? new LookState(*other.default_) : nullptr) {}

bool ButtonLook::SetProperty(const DescriptionNode& entry) {
  if (Look::SetProperty(entry)) return true;
  if (entry.NameIs("Height")) {
    height_ = entry.ShortValue(0);
  } else if (entry.NameIs("Side")) {
    side_ = entry.ShortValue(0);
  } else if (entry.NameIs("IconSpace")) {
    icon_space_ = entry.ShortValue(0);
  } else if (entry.NameIs("Offset")) {
    offset_ = Point(entry.ShortValue(0), entry.ShortValue(1));
  } else if (entry.NameIs("Shift")) {
    shift_ = Point(entry.ShortValue(0), entry.ShortValue(1));
  } else if (entry.NameIs("Mask")) {
    mask_ = PropertyFlag(entry);
  } else if (entry.NameIs("Sound")) {
    SoundSystem* sounds = SoundSystem::Instance();
    sound_ = sounds ? sounds->FindSound(entry.Value(0)) : nullptr;
    if (!sound_) ReportSkinProblem(entry, "sound \"%s\" not found", entry.Value(0, ""));
  } else if (entry.NameIs("Normal")) {
    normal_ = LoadSubState(*this, entry);
  } else if (entry.NameIs("Default")) {
    default_ = LoadSubState(*this, entry);
  } else {
    return false;
  }
  return true;
}

void ButtonLook::PrepareState(Window& window) {
  const LookState* state;
  auto* button = dynamic_cast<Button*>(&window);
  if (!window.IsEnabledFlag())
    state = DisabledState();
  else if (button && button->IsDefault())
    state = default_.get();
  else
    state = normal_.get();
  current_state_ = state ? state : this;
  if (Surface* surface = Surface::Current()) current_state_->ApplyTo(*surface);
}

void ButtonLook::Paint(Window& window) {
  Surface* surface = Surface::Current();
  if (!surface) return;
  auto* button = dynamic_cast<Button*>(&window);
  const bool pressed = button && button->IsPressed();
  const bool disabled = !window.IsEnabledFlag();
  const LookState& state = CurrentState();
  const int width = window.Width();
  const int height = window.Height();
  if (auto* bitmap = dynamic_cast<FileBitmap*>(state.Bitmap())) {
    // Disabled wins over pressed. With a height of 20 the slice starts at row 0, 20 when pressed
    // or 40 when disabled.
    const int top = disabled ? 2 * height_ : pressed ? height_ : 0;
    const int bw = bitmap->Width();
    bitmap->DrawRect(Rect(0, top, side_, height_), Point(0, 0));
    // The columns between the caps are repeated to fill the width: a 30 column bitmap with side 10
    // tiles its middle 10 columns over 80 of a 100 wide button.
    bitmap->Tile(Rect(side_, top, bw - 2 * side_, height_),
                 Rect(side_, 0, width - 2 * side_, height_));
    bitmap->DrawRect(Rect(bw - side_, top, side_, height_), Point(width - side_, 0));
  } else {
    const int amount = disabled ? 64 : pressed ? 32 : 0;
    surface->SetFillColor(Darkened(state.BackColor(), amount));
    surface->FillRect(Rect(window.WindowSize()));
    surface->FrameRect(Rect(window.WindowSize()));
  }
  Font* font = AsFont(state.GetFont());
  const char* caption = window.Caption();
  const bool has_caption = font && caption && *caption;
  Picture* glyph = button ? button->Glyph() : nullptr;
  // Glyph, gap and caption are centred as one block. A 16 wide glyph, a gap of 3 and a 40 wide
  // caption make 59, so in a width of 100 the block starts at 20 plus the offset.
  int content = has_caption ? font->TextWidth(caption) : 0;
  if (glyph) content += glyph->Width() + (has_caption ? icon_space_ : 0);
  int x = offset_.x + (width - content) / 2;
  int y = offset_.y;
  if (pressed) {
    x += shift_.x;
    y += shift_.y;
  }
  if (glyph) {
    glyph->Draw(x, y + (height - glyph->Height()) / 2);
    x += glyph->Width() + icon_space_;
  }
  if (has_caption) font->DrawTextAt(x, y + (height - font->LineHeight()) / 2, caption, taLeft);
}

}  // namespace quillet
