// A line or block of text with an optional icon, and its look.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/widgets/CaptionFormat.h"
#include "toolkit/windows/HintWindow.h"
#include "toolkit/windows/Look.h"

namespace quillet {

class Picture;

// Shows its owned caption when that is not empty, else the window caption.
// Sizes itself to its text in the dimensions its placement left at 0 (not
// along the axis its docking alignment fixes). A tap shows the hint (unless
// it waits for a hold) and fires the default event.
class Label : public HintWindow {
 public:
  // caption is borrowed; width or height 0 sizes that dimension to the text.
  Label(Frame* parent, int x, int y, int width, int height, const char* caption,
        TextAlign alignment);
  // Placement "caption [alignment]", "x y caption [alignment]" or
  // "x y width height caption [alignment]".
  Label(Frame* parent, const DescriptionNode& node);
  ~Label() override;

  // The text extent of the caption in the look's font ((0, 0) without one).
  Size GetSize() override;
  void SetPlacement(const DescriptionNode& node) override;
  // Adds "Icon", "OwnsCaption", "WordWrap".
  bool SetProperty(const DescriptionNode& node) override;
  // AutoSize, then Invalidate.
  void CaptionChanged() override;
  void LookChanged() override;
  // Shows the hint when it shows at the stylus down, then fires the default
  // event; handled when the hint showed or the event reached a service.
  bool StylusDown(const InputEvent& event) override;

  // Owning the caption: copies text into the owned caption. Otherwise text
  // is borrowed as the window caption.
  void SetCaption(const char* text);
  // printf-style into the owned caption; a null format formats with the
  // current caption (a description's text) as the format. Integers and texts
  // only, checked against the format (CaptionFormat.h). Then AutoSize and
  // Invalidate.
  template <typename... Args>
  void FormatCaption(const char* format, const Args&... args) {
    const CaptionArg list[] = {CaptionArg(args)..., CaptionArg(0)};
    FormatCaptionArgs(format, list, sizeof...(Args));
  }
  void FormatCaptionArgs(const char* format, const CaptionArg* args, size_t count);
  // Icon borrowed from the graphics registry (may be null).
  void SetIcon(Picture* icon);
  void SetTextAlign(TextAlign alignment);
  void SetWordWrap(bool wrap);
  void SetOwnsCaption(bool owns) { owns_caption_ = owns; }
  // Sizes the automatic dimensions to the text (and icon); nothing without a look.
  void AutoSize();

  // What the label shows and measures.
  const char* DisplayText() const;
  Picture* Icon() const { return icon_; }
  bool OwnsCaption() const { return owns_caption_; }
  const std::string& OwnedCaption() const { return owned_caption_; }
  bool AutoWidth() const { return auto_width_; }
  bool AutoHeight() const { return auto_height_; }
  TextAlign GetTextAlign() const { return text_align_; }
  bool WordWrap() const { return word_wrap_; }

 private:
  // Stores text as the owned caption, keeping the window caption on it when
  // it pointed there.
  void StoreOwned(const std::string& text);

  Picture* icon_ = nullptr;
  std::string owned_caption_;
  bool owns_caption_ = false;
  bool auto_width_ = false;
  bool auto_height_ = false;
  TextAlign text_align_ = taLeft;
  bool word_wrap_ = false;
};

// Look class "Label": transparent unless its entry says otherwise; an
// optional shadow of the text in the back colour, one pixel right and down.
class LabelLook : public Look {
 public:
  // Transparent whatever defaults says; the shadow opacity is defaults' opacity.
  explicit LabelLook(const LookState& defaults);
  LabelLook(const LabelLook& other) = default;

  // Adds "IconSpace", "Shadow", "ShadowOpacity".
  bool SetProperty(const DescriptionNode& entry) override;
  void Paint(Window& window) override;

  int IconSpace() const { return icon_space_; }
  bool Shadow() const { return shadow_; }
  uint8_t ShadowOpacity() const { return shadow_opacity_; }

 private:
  int16_t icon_space_ = 0;
  bool shadow_ = false;
  uint8_t shadow_opacity_;
};

}  // namespace quillet
