// The process-wide registry of look sets and look classes.
#pragma once

#include "toolkit/runtime/HeapObject.h"
#include "toolkit/runtime/PtrArray.h"
#include "toolkit/windows/Look.h"

namespace quillet {

class DescriptionNode;
class DescriptionRegistry;

// Makes looks of one look class, named by its class word (the type word of
// look entries). Every result is owned by the caller; null when memory failed.
class LookFactory : public HeapObject {
 public:
  // word: the class word (not copied).
  explicit LookFactory(const char* word) : word_(word) {}
  virtual ~LookFactory() = default;
  LookFactory(const LookFactory&) = delete;
  LookFactory& operator=(const LookFactory&) = delete;

  const char* Word() const { return word_; }

  // A copy of look (its Copied hook run); null when look is not of the
  // factory's class.
  virtual Look* Copy(const Look& look) const = 0;
  // A look of the class starting from a set's default state, not loaded.
  virtual Look* Make(const LookState& defaults) const = 0;

  // Copy, then the entry applied (Load, then Loaded).
  Look* CopyAndApply(const Look& look, const DescriptionNode& entry) const;
  // Make, then the entry applied (Load, then Loaded).
  Look* CreateFrom(const LookState& defaults, const DescriptionNode& entry) const;

 private:
  const char* word_;
};

// The factory of look class T, which has a constructor from a LookState and
// a copy constructor.
template <class T>
class TypedLookFactory : public LookFactory {
 public:
  using LookFactory::LookFactory;
  Look* Copy(const Look& look) const override {
    const T* typed = dynamic_cast<const T*>(&look);
    T* copy = typed ? new T(*typed) : nullptr;
    if (copy) copy->Copied();
    return copy;
  }
  Look* Make(const LookState& defaults) const override { return new T(defaults); }
};

// One per process, created by the desktop: owns the look sets and the look
// factories. Construction registers the toolkit's look classes in their
// fixed order: "Window", "Frame", "Button", "ComboBox", "CheckBox", "Dialog",
// "DropDownItem", "DropDownList", "EditBox", "Hint", "Label", "ListItem",
// "ListBox", "MenuBarItem", "MenuBar", "PageTab", "Panel", "PopupMenuItem",
// "PopupMenu", "ProgressBar", "ScrollBar", "Console", "TitleBar". The words
// whose look classes live with their widgets start with a factory of the
// plain look; the widgets put their own factories in those places with
// SetFactory before the look sets are loaded.
class LookRegistry : public HeapObject {
 public:
  LookRegistry();
  // Deletes the sets (and with them their looks) and the factories.
  virtual ~LookRegistry();
  LookRegistry(const LookRegistry&) = delete;
  LookRegistry& operator=(const LookRegistry&) = delete;

  // The current registry, or null.
  static LookRegistry* Current();

  // Appends set (taking ownership); false (set deleted) when null or memory failed.
  bool AddSet(LookSet* set);
  // A look set built from a "Style" entry: named after it, its "Window" child
  // (or nothing) loaded into the default state, every other child made into
  // a look with CreateLook, in order (children that give none are skipped).
  // Owned by the caller; null when memory failed.
  LookSet* CreateSet(const DescriptionNode& entry) const;
  // CreateSet of the first top-level entry called name of type "Style" in
  // descriptions, added to the registry; null (reported when descriptions
  // has no such entry) when there is none or memory failed.
  LookSet* LoadStyle(const DescriptionRegistry& descriptions, const char* name);
  // The first set with that name; null when none.
  LookSet* FindSet(const char* name) const;
  // The factory with that class word; null when none.
  LookFactory* FindFactory(const char* word) const;
  // Takes ownership of factory: replaces the factory with the same word in
  // its place, or appends it. False (factory deleted) when null or memory failed.
  bool SetFactory(LookFactory* factory);

  // A look made from the set's default state by the factory of the entry's
  // type word (a plain look without one), entry applied; its name is the
  // entry's name and its class word the entry's type. Null when set is null
  // or memory failed. The caller owns it.
  Look* CreateLook(LookSet* set, const DescriptionNode& entry) const;
  // A copy of look by the factory of its class word with entry applied;
  // null without such a factory. The caller owns it.
  Look* DeriveLook(const Look& look, const DescriptionNode& entry) const;

  uint16_t SetCount() const { return sets_.Count(); }
  uint16_t FactoryCount() const { return factories_.Count(); }
  LookFactory* FactoryAt(uint16_t index) const { return factories_.Item(index); }

 private:
  PtrArray<LookSet> sets_{true};
  PtrArray<LookFactory> factories_{true};
  LookRegistry* previous_;
};

}  // namespace quillet
