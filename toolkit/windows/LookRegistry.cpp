/*
 * Builds sets of looks from style descriptions and picks the factory of each look by the entry's
 * type word. LoadStyle finds the style entry, CreateSet loads its "Window" child into the default
 * state, and CreateLook makes the other children from that state before applying their entries.
 * The default state must therefore be filled before the first look is made. DeriveLook instead
 * copies a finished look through the factory its class word names. AddSet and SetFactory own what
 * they are given and delete what they cannot store.
 */
#include "toolkit/windows/LookRegistry.h"

#include <cstring>

#include "toolkit/runtime/DescriptionNode.h"
#include "toolkit/runtime/DescriptionRegistry.h"
#include "toolkit/windows/DialogLooks.h"
#include "toolkit/windows/SkinReport.h"

namespace quillet {

namespace {

// Registries form a stack: each keeps the one it replaced in previous_ and puts it back when
// destroyed while current.
LookRegistry* current_registry = nullptr;

// Two nulls are equal, while null and "" differ; strcmp is reached only with two real texts.
bool TextEquals(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// A frame made from a look set is opaque whatever the set's default says, so
// that frames paint their background unless their own entry says otherwise.
class FrameLookFactory : public TypedLookFactory<Look> {
 public:
  using TypedLookFactory<Look>::TypedLookFactory;
  Look* Make(const LookState& defaults) const override {
    Look* look = new Look(defaults);
    // This happens before the entry is applied, so a transparency property in the entry still
    // wins.
    if (look) look->SetTransparent(false);
    return look;
  }
};

Look* Apply(Look* look, const DescriptionNode& entry) {
  if (!look) return nullptr;
  // Loaded must come second, since its hook expects the entry's properties to be in place.
  look->Load(entry);
  look->Loaded(entry);
  return look;
}

}  // namespace

Look* LookFactory::CopyAndApply(const Look& look, const DescriptionNode& entry) const {
  return Apply(Copy(look), entry);
}

Look* LookFactory::CreateFrom(const LookState& defaults, const DescriptionNode& entry) const {
  return Apply(Make(defaults), entry);
}

LookRegistry::LookRegistry() : previous_(current_registry) {
  current_registry = this;
  // The order fixes the FactoryAt indexes, from "Window" at 0 to "TitleBar" at 22. The factories
  // keep these pointers uncopied, which string literals allow.
  static const char* const kWords[] = {
      "Window",       "Frame",        "Button",    "ComboBox", "CheckBox", "Dialog",
      "DropDownItem", "DropDownList", "EditBox",   "Hint",     "Label",    "ListItem",
      "ListBox",      "MenuBarItem",  "MenuBar",   "PageTab",  "Panel",    "PopupMenuItem",
      "PopupMenu",    "ProgressBar",  "ScrollBar", "Console",  "TitleBar"};
  for (const char* word : kWords) {
    LookFactory* factory;
    if (std::strcmp(word, "Frame") == 0)
      factory = new FrameLookFactory(word);
    else if (std::strcmp(word, "Dialog") == 0)
      factory = new TypedLookFactory<DialogLook>(word);
    else if (std::strcmp(word, "TitleBar") == 0)
      factory = new TypedLookFactory<TitleBarLook>(word);
    else
      factory = new TypedLookFactory<Look>(word);
    SetFactory(factory);
  }
}

LookRegistry::~LookRegistry() {
  sets_.Clear();
  factories_.Clear();
  if (current_registry == this) current_registry = previous_;
}

LookRegistry* LookRegistry::Current() {
  return current_registry;
}

bool LookRegistry::AddSet(LookSet* set) {
  if (!set) return false;
  if (sets_.Add(set)) return true;
  delete set;
  return false;
}

LookSet* LookRegistry::CreateSet(const DescriptionNode& entry) const {
  auto* set = new LookSet(entry.Name());
  if (!set) return nullptr;
  const DescriptionNode* defaults = entry.FindChild("Window");
  if (defaults) set->DefaultState().Load(*defaults);
  for (uint16_t i = 0; i < entry.ChildCount(); ++i) {
    const DescriptionNode* child = entry.Child(i);
    // The default entry is skipped by identity, not by name, so a second child called "Window"
    // would become a look.
    if (child != defaults) set->AddLook(CreateLook(set, *child));
  }
  return set;
}

LookSet* LookRegistry::LoadStyle(const DescriptionRegistry& descriptions, const char* name) {
  const DescriptionNode* entry = descriptions.FindNode(name, "Style");
  if (!entry) {
    ReportSkinProblemAt(nullptr, 0, "no style \"%s\" in the descriptions", name ? name : "");
    return nullptr;
  }
  LookSet* set = CreateSet(*entry);
  // After a false result the set is already deleted, so its pointer must not be returned.
  return AddSet(set) ? set : nullptr;
}

LookSet* LookRegistry::FindSet(const char* name) const {
  if (!name) return nullptr;
  for (uint16_t i = 0; i < sets_.Count(); ++i)
    if (TextEquals(sets_.Item(i)->Name(), name)) return sets_.Item(i);
  return nullptr;
}

LookFactory* LookRegistry::FindFactory(const char* word) const {
  if (!word) return nullptr;
  for (uint16_t i = 0; i < factories_.Count(); ++i)
    if (TextEquals(factories_.Item(i)->Word(), word)) return factories_.Item(i);
  return nullptr;
}

bool LookRegistry::SetFactory(LookFactory* factory) {
  if (!factory) return false;
  for (uint16_t i = 0; i < factories_.Count(); ++i) {
    if (TextEquals(factories_.Item(i)->Word(), factory->Word())) {
      // Inserting at the same index keeps the registration order. Pointers to the old factory
      // obtained from FindFactory are invalid from here on.
      delete factories_.RemoveAt(i);
      if (factories_.InsertAt(i, factory)) return true;
      delete factory;
      return false;
    }
  }
  if (factories_.Add(factory)) return true;
  delete factory;
  return false;
}

Look* LookRegistry::CreateLook(LookSet* set, const DescriptionNode& entry) const {
  if (!set) return nullptr;
  const LookFactory* factory = FindFactory(entry.Type());
  TypedLookFactory<Look> plain(nullptr);
  if (!factory) {
    // An entry named after a window class alone is meant to be a plain look;
    // a separate type word that is no look class is a slip of the author.
    if (entry.HasOwnType() && entry.Type())
      ReportSkinProblem(entry, "unknown look class \"%s\"", entry.Type());
    factory = &plain;
  }
  Look* look = factory->Make(set->DefaultState());
  if (!look) return nullptr;
  look->SetName(entry.Name());
  // DeriveLook searches by this word later. A look made by the plain fallback keeps its unknown
  // word, so deriving from it gives null unless a factory of that word is registered.
  look->SetClassWord(entry.Type());
  return Apply(look, entry);
}

Look* LookRegistry::DeriveLook(const Look& look, const DescriptionNode& entry) const {
  const LookFactory* factory = FindFactory(look.ClassWord());
  return factory ? factory->CopyAndApply(look, entry) : nullptr;
}

}  // namespace quillet
