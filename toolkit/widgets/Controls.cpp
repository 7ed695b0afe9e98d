/*
 * Registers the controls' window, form and look classes with a desktop under their names, and
 * separately keeps one delay callback for the whole program. RegisterControls works on the desktop
 * it is given, while SetDelayHook and HostDelay share the two variables below.
 */
#include "toolkit/widgets/Controls.h"

#include "toolkit/widgets/ComboBox.h"
#include "toolkit/widgets/Console.h"
#include "toolkit/widgets/ControlSupport.h"
#include "toolkit/widgets/EditBox.h"
#include "toolkit/widgets/KeyButton.h"
#include "toolkit/widgets/Keyboard.h"
#include "toolkit/widgets/KeyboardForm.h"
#include "toolkit/widgets/ListBox.h"
#include "toolkit/widgets/MenuBar.h"
#include "toolkit/widgets/PageControl.h"
#include "toolkit/widgets/PopupMenu.h"
#include "toolkit/widgets/ProgressBar.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/LookRegistry.h"

namespace quillet {

namespace {

// The context is kept as a bare pointer, so it must stay valid for as long as its hook is
// installed.
DelayHook delay_hook = nullptr;
void* delay_context = nullptr;

}  // namespace

void RegisterControls(Desktop& desktop) {
  desktop.RegisterWindowClass(new WindowFactory<ComboBox>("ComboBox"));
  desktop.RegisterWindowClass(new WindowFactory<Console>("Console"));
  desktop.RegisterWindowClass(new WindowFactory<EditBox>("EditBox"));
  desktop.RegisterWindowClass(new WindowFactory<Keyboard>("Keyboard"));
  desktop.RegisterWindowClass(new WindowFactory<KeyButton>("KeyButton"));
  desktop.RegisterWindowClass(new WindowFactory<ListBox>("ListBox"));
  desktop.RegisterWindowClass(new WindowFactory<MenuBar>("MenuBar"));
  desktop.RegisterWindowClass(new WindowFactory<PageControl>("PageControl"));
  desktop.RegisterWindowClass(new WindowFactory<ProgressBar>("ProgressBar"));
  desktop.RegisterFormClass(new FormFactory<KeyboardForm>("KeyboardForm"));
  // Without a look registry the window and form classes are still registered. Names here are look
  // classes, which need not match a window class: ListItemLook serves both "DropDownItem" and
  // "ListItem", and BitmapOnlyLook both "DropDownList" and "ListBox".
  if (LookRegistry* looks = desktop.Looks()) {
    looks->SetFactory(new TypedLookFactory<ComboBoxLook>("ComboBox"));
    looks->SetFactory(new TypedLookFactory<ConsoleLook>("Console"));
    looks->SetFactory(new TypedLookFactory<ListItemLook>("DropDownItem"));
    looks->SetFactory(new TypedLookFactory<BitmapOnlyLook>("DropDownList"));
    looks->SetFactory(new TypedLookFactory<EditBoxLook>("EditBox"));
    looks->SetFactory(new TypedLookFactory<ListItemLook>("ListItem"));
    looks->SetFactory(new TypedLookFactory<BitmapOnlyLook>("ListBox"));
    looks->SetFactory(new TypedLookFactory<MenuBarItemLook>("MenuBarItem"));
    looks->SetFactory(new TypedLookFactory<MenuBarLook>("MenuBar"));
    looks->SetFactory(new TypedLookFactory<PageTabLook>("PageTab"));
    looks->SetFactory(new TypedLookFactory<PopupMenuItemLook>("PopupMenuItem"));
    looks->SetFactory(new TypedLookFactory<PopupMenuLook>("PopupMenu"));
    looks->SetFactory(new TypedLookFactory<ProgressBarLook>("ProgressBar"));
  }
}

// Replaces the previous hook and context together; a null hook turns delays off.
void SetDelayHook(DelayHook hook, void* context) {
  delay_hook = hook;
  delay_context = context;
}

// Returns at once when no hook is set, so callers cannot count on time having passed.
void HostDelay(uint32_t ms) {
  if (delay_hook) delay_hook(delay_context, ms);
}

}  // namespace quillet
