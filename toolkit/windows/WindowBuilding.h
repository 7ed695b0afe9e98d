// Helpers shared by the classes that build windows from description entries.
#pragma once

namespace quillet {

class DescriptionNode;
class Frame;
class Window;

// Applies node's property entries (SetProperty) and then its child entries
// (AddChildNode) to window, in file order, as if they were written there.
void ApplyEntries(Window& window, const DescriptionNode& node);
// A child entry of a frame: "Include", a "Space", or a window made by the
// desktop's factory for the entry's type word. False when nothing was made
// (no factory), so that subclasses can give the entry another meaning.
// Windows nested deeper than 64, and more than 1024 windows in one form, are
// refused (and reported).
bool BuildFrameChild(Frame& frame, const DescriptionNode& entry);
// Tells the skin author that no window class has the entry's type word.
void ReportUnknownClass(const DescriptionNode& entry);
// An "Include" entry applied to window: written without a type word, the
// top-level entry named by its first value (and of the type in its second)
// is applied; with a type word, the template of that name is copied with its
// parameters (its values) replaced by the include's values, kept in the
// description registry, and applied. Unresolved names are reported. Includes
// nested deeper than 8, and more than 256 includes in one form, are refused
// (and reported), so that a skin that includes itself cannot exhaust the
// stack, the memory or the time.
void ApplyInclude(Window& window, const DescriptionNode& entry);

}  // namespace quillet
