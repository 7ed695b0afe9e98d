// How a window looks: colours, filter, opacity, transparency, resources,
// margins, and the states used while disabled or selected.
#pragma once

#include <cstdint>

#include "toolkit/graphics/Color.h"
#include "toolkit/graphics/Margins.h"
#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"

namespace quillet {

class Filter;
class GraphicsResource;
class Surface;
class Window;

// The colours and resources one state of a look applies to the current
// surface before painting.
class LookState : public HeapObject {
 public:
  LookState() = default;
  // Copies colours, filter (cloned), opacity, alignment, transparency and
  // the resource references.
  LookState(const LookState& other);
  LookState& operator=(const LookState&) = delete;
  virtual ~LookState();

  // Applies every child entry of entry with SetProperty, in order.
  virtual void Load(const DescriptionNode& entry);
  // One property entry; true when the keyword is known.
  virtual bool SetProperty(const DescriptionNode& entry);

  // Pen := fore, fill := back, text := text colour, filter, opacity.
  void ApplyTo(Surface& surface) const;

  const Color& ForeColor() const { return fore_color_; }
  const Color& BackColor() const { return back_color_; }
  const Color& TextColor() const { return text_color_; }
  Filter* GetFilter() const { return filter_; }
  uint8_t Opacity() const { return opacity_; }
  TextAlign GetTextAlign() const { return text_align_; }
  bool IsTransparent() const { return transparent_; }
  GraphicsResource* Bitmap() const { return bitmap_; }
  GraphicsResource* Icon() const { return icon_; }
  GraphicsResource* GetFont() const { return font_; }

  void SetForeColor(const Color& c) { fore_color_ = c; }
  void SetBackColor(const Color& c) { back_color_ = c; }
  void SetTextColor(const Color& c) { text_color_ = c; }
  // Takes ownership of filter (may be null), destroying the previous one.
  void SetFilter(Filter* filter);
  void SetOpacity(uint8_t opacity) { opacity_ = opacity; }
  void SetTextAlign(TextAlign align) { text_align_ = align; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  // Resources are borrowed from the graphics registry.
  void SetBitmap(GraphicsResource* bitmap) { bitmap_ = bitmap; }
  void SetIcon(GraphicsResource* icon) { icon_ = icon; }
  void SetFont(GraphicsResource* font) { font_ = font; }

 protected:
  Color fore_color_{255, 255, 255};
  Color back_color_{0, 0, 0};
  Color text_color_{255, 255, 255};
  Filter* filter_ = nullptr;  // owned
  uint8_t opacity_ = 255;
  TextAlign text_align_ = taLeft;
  bool transparent_ = false;
  GraphicsResource* bitmap_ = nullptr;
  GraphicsResource* icon_ = nullptr;
  GraphicsResource* font_ = nullptr;
};

// A look serves the windows whose class name equals its name.
class Look : public LookState {
 public:
  // Starts as a copy of state (the look set's default state).
  explicit Look(const LookState& state);
  // Copies the state, bevel, border, name, class word and the disabled and
  // selected states.
  Look(const Look& other);
  ~Look() override;

  // Adds "Bevel", "Border" (margins) and the "Disabled" and "Selected"
  // sub-entries to the state's keywords.
  bool SetProperty(const DescriptionNode& entry) override;
  // Hook after creation from a description entry; nothing by default.
  virtual void Loaded(const DescriptionNode& entry);
  // Hook after a copy; nothing by default.
  virtual void Copied();
  // Chooses the state for window (disabled, else selected, else the look
  // itself) and applies it to the current surface.
  virtual void PrepareState(Window& window);
  // Paints window's background in its own coordinates on the current surface.
  virtual void Paint(Window& window);

  const Margins& Bevel() const { return bevel_; }
  const Margins& Border() const { return border_; }
  const LookState& CurrentState() const { return *current_state_; }
  LookState* DisabledState() const { return disabled_state_; }
  LookState* SelectedState() const { return selected_state_; }
  const char* Name() const { return name_; }
  const char* ClassWord() const { return class_word_; }

  void SetBevel(const Margins& m) { bevel_ = m; }
  void SetBorder(const Margins& m) { border_ = m; }
  // Takes ownership (may be null), destroying the previous state.
  void SetDisabledState(LookState* state);
  void SetSelectedState(LookState* state);
  // Borrowed texts.
  void SetName(const char* name) { name_ = name; }
  void SetClassWord(const char* word) { class_word_ = word; }

 protected:
  Margins bevel_;
  Margins border_;
  const LookState* current_state_ = this;
  LookState* disabled_state_ = nullptr;  // owned
  LookState* selected_state_ = nullptr;  // owned
  const char* name_ = nullptr;
  const char* class_word_ = nullptr;
};

// The looks of one skin style, one per window class name.
class LookSet : public HeapObject {
 public:
  // name is borrowed.
  explicit LookSet(const char* name);
  virtual ~LookSet();
  LookSet(const LookSet&) = delete;
  LookSet& operator=(const LookSet&) = delete;

  // Appends look (owned from now on); null when look is null or memory failed.
  Look* AddLook(Look* look);
  // First look whose name equals class_name (both null counts as equal), or null.
  Look* Find(const char* class_name) const;

  const char* Name() const { return name_; }
  LookState& DefaultState() { return default_state_; }
  const PtrArray<Look>& Looks() const { return looks_; }

 private:
  const char* name_;
  PtrArray<Look> looks_{true};
  LookState default_state_;
};

}  // namespace quillet
