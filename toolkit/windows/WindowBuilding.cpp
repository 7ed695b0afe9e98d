// Reading windows, frames and forms from description entries: placement
// values, property keywords and child entries.
#include "toolkit/windows/WindowBuilding.h"

#include <algorithm>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/windows/Desktop.h"
#include "toolkit/windows/Event.h"
#include "toolkit/windows/Form.h"
#include "toolkit/windows/Frame.h"
#include "toolkit/windows/LayoutItem.h"
#include "toolkit/windows/Look.h"
#include "toolkit/windows/LookProperties.h"
#include "toolkit/windows/LookRegistry.h"
#include "toolkit/windows/Service.h"
#include "toolkit/windows/SkinReport.h"
#include "toolkit/windows/Window.h"

namespace quillet {

namespace {

// Limits that no sensible skin reaches but that keep a hostile one (a
// template that includes itself, includes that multiply) from exhausting the
// stack, the memory or the time.
constexpr int kMaxIncludeDepth = 8;
constexpr int kMaxIncludesPerForm = 256;
constexpr int kMaxWindowsPerForm = 1024;
constexpr int kMaxNesting = 64;
// A change of style fetches the looks of every window built so far again.
constexpr int kMaxStylesPerForm = 8;

int include_depth = 0;
int nesting = 0;

// What has been built for the form being loaded; a form's content is built
// in one go, so a new form starts a new count. Forms are told apart by their
// serial number: a new form may take the address of a destroyed one.
struct FormBudget {
  uint32_t form = 0;
  int includes = 0;
  int windows = 0;
  int styles = 0;
};
FormBudget budget;

FormBudget& BudgetOf(const Window& window) {
  uint32_t form = window.GetForm() ? window.GetForm()->Id() : 0;
  if (budget.form != form) budget = FormBudget{form};
  return budget;
}

// Boolean property values: no value is true, else exactly "true".
bool BoolOf(const DescriptionNode& entry) {
  return entry.BoolValue(0, true);
}

Align AlignOf(const DescriptionNode& entry, uint8_t index) {
  int32_t align = entry.AlignValue(index, -1);
  if (align >= 0) return static_cast<Align>(align);
  ReportSkinProblem(entry, "unknown alignment \"%s\"", entry.Value(index, ""));
  return alNone;
}

// The window-specific look of a "Look" property: derived from the current
// look, or made from the form's look set when there is none.
void SetLookProperty(Window& window, const DescriptionNode& entry) {
  LookRegistry* looks = LookRegistry::Current();
  Look* look = nullptr;
  if (looks && window.GetLook()) {
    look = looks->DeriveLook(*window.GetLook(), entry);
  } else if (looks && window.GetForm()) {
    look = looks->CreateLook(window.GetForm()->GetLookSet(), entry);
  }
  window.SetOwnLook(look);
}

void ConnectProperty(Window& window, const DescriptionNode& entry) {
  if (entry.ValueCount() >= 2) {
    Event* event = window.FindEvent(entry.Value(0));
    Service* service = window.FindService(entry.Value(1));
    if (!event)
      ReportSkinProblem(entry, "no event \"%s\" to connect", entry.Value(0, ""));
    else if (!service)
      ReportSkinProblem(entry, "no service \"%s\" to connect to", entry.Value(1, ""));
    else
      window.Connect(entry.Value(0), service);
    return;
  }
  Service* service = window.FindService(entry.Value(0));
  if (!service)
    ReportSkinProblem(entry, "no service \"%s\" to connect to", entry.Value(0, ""));
  else
    window.ConnectDefault(service);
}

const DescriptionNode* Instantiate(const DescriptionNode& entry, DescriptionRegistry& registry) {
  const DescriptionNode* templ = registry.FindNode(entry.Type());
  if (!templ) {
    ReportSkinProblem(entry, "no template \"%s\" to include", entry.Type());
    return nullptr;
  }
  SubstitutionPair pairs[DescriptionNode::kMaxValues];
  uint8_t count =
      templ->ValueCount() < entry.ValueCount() ? templ->ValueCount() : entry.ValueCount();
  for (uint8_t i = 0; i < count; ++i) pairs[i] = {templ->Value(i), entry.Value(i)};
  DescriptionNode* copy = templ->CopyWithSubstitution(pairs, count);
  // The copy stays for the rest of the run: windows refer to its texts.
  if (!copy || !registry.AddInstance(copy)) return nullptr;
  return copy;
}

}  // namespace

void ApplyEntries(Window& window, const DescriptionNode& node) {
  for (uint16_t i = 0; i < node.PropertyCount(); ++i) window.SetProperty(*node.Property(i));
  for (uint16_t i = 0; i < node.ChildCount(); ++i) window.AddChildNode(*node.Child(i));
}

void ApplyInclude(Window& window, const DescriptionNode& entry) {
  DescriptionRegistry* registry = DescriptionRegistry::Current();
  if (!registry) return;
  FormBudget& spent = BudgetOf(window);
  if (include_depth >= kMaxIncludeDepth) {
    ReportSkinProblem(entry, "includes nested deeper than %d", kMaxIncludeDepth);
    return;
  }
  if (spent.includes >= kMaxIncludesPerForm) {
    ReportSkinProblem(entry, "more than %d includes in one form", kMaxIncludesPerForm);
    return;
  }
  ++spent.includes;
  const DescriptionNode* source;
  if (entry.HasOwnType()) {
    source = Instantiate(entry, *registry);
  } else {
    source = registry->FindNode(entry.Value(0), entry.Value(1));
    if (!source) ReportSkinProblem(entry, "no entry \"%s\" to include", entry.Value(0, ""));
  }
  if (!source) return;
  ++include_depth;
  ApplyEntries(window, *source);
  --include_depth;
}

bool BuildFrameChild(Frame& frame, const DescriptionNode& entry) {
  if (entry.NameIs("Include")) {
    ApplyInclude(frame, entry);
    return true;
  }
  if (entry.TypeIs("Space")) {
    // The space enters its owner's lists itself.
    new Space(&frame, static_cast<Align>(entry.AlignValue(1, alNone)), entry.ShortValue(0));
    return true;
  }
  Desktop* desktop = Desktop::Current();
  if (!desktop || !desktop->FindWindowFactory(entry.Type())) return false;
  // Includes can stack template bodies into any depth; every level costs
  // stack here and in layout and painting.
  if (nesting >= kMaxNesting) {
    ReportSkinProblem(entry, "windows nested deeper than %d", kMaxNesting);
    return true;
  }
  FormBudget& spent = BudgetOf(frame);
  if (spent.windows >= kMaxWindowsPerForm) {
    ReportSkinProblem(entry, "more than %d windows in one form", kMaxWindowsPerForm);
    return true;
  }
  ++spent.windows;
  ++nesting;
  Window* window = desktop->CreateWindow(&frame, entry);
  --nesting;
  // A class name written by the author that the form's style has no look for.
  const Form* form = window ? window->GetForm() : nullptr;
  if (form && form->GetLookSet() && !window->GetLook() && entry.FindProperty("Class"))
    ReportSkinProblem(entry, "no look \"%s\" in style \"%s\"",
                      window->ClassName() ? window->ClassName() : "",
                      form->GetLookSet()->Name() ? form->GetLookSet()->Name() : "");
  return true;
}

void ReportUnknownClass(const DescriptionNode& entry) {
  ReportSkinProblem(entry, "unknown window class \"%s\"", entry.Type() ? entry.Type() : "");
}

// --- Window ------------------------------------------------------------------------

void Window::SetPlacement(const DescriptionNode& node) {
  switch (node.ValueCount()) {
    case 0:
      align_ = alClient;
      break;
    case 1:
      align_ = AlignOf(node, 0);
      break;
    case 2:
      SetBounds(position_, Size(node.ShortValue(0), node.ShortValue(1)));
      align_ = alNone;
      break;
    case 3:
      SetBounds(position_, Size(node.ShortValue(0), node.ShortValue(1)));
      align_ = AlignOf(node, 2);
      break;
    default:
      SetBounds(Point(node.ShortValue(0), node.ShortValue(1)),
                Size(node.ShortValue(2), node.ShortValue(3)));
      break;
  }
}

bool Window::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("Width")) {
    size_.width = node.ShortValue(0);
  } else if (node.NameIs("Height")) {
    size_.height = node.ShortValue(0);
  } else if (node.NameIs("Align")) {
    align_ = AlignOf(node, 0);
  } else if (node.NameIs("Enabled")) {
    enabled_ = BoolOf(node);
  } else if (node.NameIs("Disabled")) {
    enabled_ = false;
  } else if (node.NameIs("Selected")) {
    SelectInGroup();
  } else if (node.NameIs("Visible")) {
    visible_ = BoolOf(node);
  } else if (node.NameIs("Invisible")) {
    visible_ = !BoolOf(node);
  } else if (node.NameIs("Caption")) {
    caption_ = node.Value(0);
  } else if (node.NameIs("Look")) {
    SetLookProperty(*this, node);
  } else if (node.NameIs("Connect")) {
    ConnectProperty(*this, node);
  } else {
    return false;
  }
  return true;
}

void Window::AddChildNode(const DescriptionNode& node) {
  if (node.NameIs("Include")) ApplyInclude(*this, node);
}

// --- Frame -------------------------------------------------------------------------

bool Frame::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("NoClient")) {
    no_client_ = BoolOf(node);
  } else if (node.NameIs("Border")) {
    ReadMargins(node, border_);
  } else {
    return Window::SetProperty(node);
  }
  return true;
}

void Frame::AddChildNode(const DescriptionNode& node) {
  if (!BuildFrameChild(*this, node)) ReportUnknownClass(node);
}

// --- Form --------------------------------------------------------------------------

void Form::Load(const DescriptionNode& node) {
  Frame::Load(node);
  const int max_width = std::max<int>(kMaxDescribedSide, available_.Width());
  const int max_height = std::max<int>(kMaxDescribedSide, available_.Height());
  if (size_.width <= max_width && size_.height <= max_height) return;
  ReportSkinProblem(node, "form of %d x %d pixels cut to at most %d x %d", size_.width,
                    size_.height, max_width, max_height);
  SetBounds(position_,
            Size(std::min<int>(size_.width, max_width), std::min<int>(size_.height, max_height)));
}

bool Form::SetProperty(const DescriptionNode& node) {
  if (node.NameIs("Modal")) {
    SetModal(BoolOf(node));
  } else if (node.NameIs("Style")) {
    LookRegistry* looks = LookRegistry::Current();
    LookSet* set = looks ? looks->FindSet(node.Value(0)) : nullptr;
    if (!set) ReportSkinProblem(node, "no style \"%s\"", node.Value(0, ""));
    // A form that includes itself states its style again with every include.
    if (set != GetLookSet()) {
      FormBudget& spent = BudgetOf(*this);
      if (spent.styles >= kMaxStylesPerForm) {
        ReportSkinProblem(node, "more than %d changes of style in one form", kMaxStylesPerForm);
      } else {
        ++spent.styles;
        SetStyle(set);
      }
    }
  } else {
    return Frame::SetProperty(node);
  }
  return true;
}

}  // namespace quillet
