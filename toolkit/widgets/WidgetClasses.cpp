/*
 * Binds type words to the control and look classes, so that descriptions can name them.
 * RegisterWidgetClasses hands the desktop one factory for each window class, then passes the
 * desktop's look registry on to RegisterWidgetLooks. The desktop takes over each window factory
 * and deletes it if its list cannot hold it.
 */
#include "toolkit/widgets/WidgetClasses.h"

#include "toolkit/widgets/Button.h"
#include "toolkit/widgets/CheckBox.h"
#include "toolkit/widgets/Image.h"
#include "toolkit/widgets/ImageButtons.h"
#include "toolkit/widgets/Label.h"
#include "toolkit/widgets/Panel.h"
#include "toolkit/widgets/ScrollBar.h"
#include "toolkit/widgets/ScrollFrame.h"
#include "toolkit/widgets/WidgetSupport.h"
#include "toolkit/windows/ClassFactory.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/HintForm.h"
#include "toolkit/windows/LookRegistry.h"

namespace quillet {

void RegisterWidgetLooks(LookRegistry& registry) {
  registry.SetFactory(new TypedLookFactory<ButtonLook>("Button"));
  registry.SetFactory(new TypedLookFactory<CheckBoxLook>("CheckBox"));
  // Hints have a look here but no window class in the list below.
  registry.SetFactory(new TypedLookFactory<HintLook>("Hint"));
  registry.SetFactory(new TypedLookFactory<LabelLook>("Label"));
  registry.SetFactory(new TypedLookFactory<PanelLook>("Panel"));
  registry.SetFactory(new TypedLookFactory<ScrollBarLook>("ScrollBar"));
}

void RegisterWidgetClasses(Desktop& desktop) {
  // The factory keeps the pointer to its word, not a copy, so the word must outlive it, as a
  // literal does.
  desktop.RegisterWindowClass(new WindowFactory<Bevel>("Bevel"));
  desktop.RegisterWindowClass(new WindowFactory<BitmapButton>("BitmapButton"));
  desktop.RegisterWindowClass(new WindowFactory<Button>("Button"));
  desktop.RegisterWindowClass(new WindowFactory<CheckBox>("CheckBox"));
  desktop.RegisterWindowClass(new WindowFactory<IconButton>("IconButton"));
  desktop.RegisterWindowClass(new WindowFactory<Image>("Image"));
  desktop.RegisterWindowClass(new WindowFactory<Label>("Label"));
  desktop.RegisterWindowClass(new WindowFactory<Panel>("Panel"));
  desktop.RegisterWindowClass(new WindowFactory<ScrollBar>("ScrollBar"));
  desktop.RegisterWindowClass(new WindowFactory<ScrollFrame>("ScrollFrame"));
  // The window classes stay registered when there is no look registry.
  if (LookRegistry* looks = desktop.Looks()) RegisterWidgetLooks(*looks);
}

}  // namespace quillet
