// Registration of the interactive controls with the desktop.
#pragma once

#include <cstdint>

namespace quillet {

class Desktop;

// Registers the window classes "ComboBox", "Console", "EditBox", "Keyboard",
// "KeyButton", "ListBox", "MenuBar", "PageControl", "ProgressBar", the form
// class "KeyboardForm" and the look classes of these controls ("ComboBox",
// "DropDownItem", "DropDownList", "EditBox", "ListItem", "ListBox",
// "MenuBarItem", "MenuBar", "PageTab", "PopupMenuItem", "PopupMenu",
// "ProgressBar", "Console") with desktop and its look registry. Run before
// the look sets and forms are loaded.
void RegisterControls(Desktop& desktop);

// The host's Delay (about ms milliseconds, keeping the screen painted), used
// where a control waits on purpose (a list item's flash). Without a hook set,
// waiting does nothing.
using DelayHook = void (*)(void* context, uint32_t ms);
void SetDelayHook(DelayHook hook, void* context);
void HostDelay(uint32_t ms);

}  // namespace quillet
