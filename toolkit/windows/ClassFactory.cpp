/*
 * Gives null-returning defaults, so a factory overrides just the create operation it supports.
 */
#include "toolkit/windows/ClassFactory.h"

namespace quillet {

Window* ClassFactory::CreateWindow(Frame*, const DescriptionNode&) {
  return nullptr;
}

Form* ClassFactory::CreateForm(const DescriptionNode&) {
  return nullptr;
}

}  // namespace quillet
