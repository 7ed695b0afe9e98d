// Builds windows and forms from description nodes by their type word.
#pragma once

#include "toolkit/runtime/HeapObject.h"

namespace quillet {

class DescriptionNode;
class Form;
class Frame;
class Window;

// A type word and a create operation returning a loaded window (window
// factories) or form (form factories). Owned by the desktop's registries.
class ClassFactory : public HeapObject {
 public:
  // type_word is borrowed.
  explicit ClassFactory(const char* type_word) : type_word_(type_word) {}
  virtual ~ClassFactory() = default;
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  // A new window under parent, already Load(node)ed; null when memory failed
  // or this is a form factory.
  virtual Window* CreateWindow(Frame* parent, const DescriptionNode& node);
  // A new form, already Load(node)ed; null when memory failed or this is a
  // window factory.
  virtual Form* CreateForm(const DescriptionNode& node);
  // A copy of this factory under another type word (borrowed); owned by the caller.
  virtual ClassFactory* CopyAs(const char* type_word) const = 0;

  const char* TypeWord() const { return type_word_; }

 private:
  const char* type_word_;
};

// The factory of a window class T constructible as T(Frame*, const DescriptionNode&).
template <typename T>
class WindowFactory : public ClassFactory {
 public:
  using ClassFactory::ClassFactory;
  Window* CreateWindow(Frame* parent, const DescriptionNode& node) override;
  ClassFactory* CopyAs(const char* type_word) const override {
    return new WindowFactory<T>(type_word);
  }
};

// The factory of a form class T constructible as T(const DescriptionNode&).
template <typename T>
class FormFactory : public ClassFactory {
 public:
  using ClassFactory::ClassFactory;
  Form* CreateForm(const DescriptionNode& node) override;
  ClassFactory* CopyAs(const char* type_word) const override {
    return new FormFactory<T>(type_word);
  }
};

template <typename T>
Window* WindowFactory<T>::CreateWindow(Frame* parent, const DescriptionNode& node) {
  T* window = new T(parent, node);
  if (window) window->Load(node);
  return window;
}

template <typename T>
Form* FormFactory<T>::CreateForm(const DescriptionNode& node) {
  T* form = new T(node);
  if (form) form->Load(node);
  return form;
}

}  // namespace quillet
