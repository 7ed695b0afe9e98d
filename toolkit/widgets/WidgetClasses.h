// Registration of the toolkit's controls with the desktop.
#pragma once

namespace quillet {

class Desktop;
class LookRegistry;

// The look classes of the controls and hints ("Button", "CheckBox", "Hint",
// "Label", "Panel", "ScrollBar") in their places of registry's list. Call
// before the look sets are loaded.
void RegisterWidgetLooks(LookRegistry& registry);
// The window classes "Bevel", "BitmapButton", "Button", "CheckBox",
// "IconButton", "Image", "Label", "Panel", "ScrollBar", "ScrollFrame", and
// the look classes of desktop's look registry. The application calls it
// right after creating the desktop, before it builds any form.
void RegisterWidgetClasses(Desktop& desktop);

}  // namespace quillet
