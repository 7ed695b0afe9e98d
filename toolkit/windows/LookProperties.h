// Readers of look property values shared by the look classes and windows.
#pragma once

#include <memory>

#include "toolkit/graphics/Margins.h"

namespace quillet {

class DescriptionNode;
class LookState;

// Margins from an entry of one, two or four numbers; other counts are
// reported to the skin author and leave margins unchanged.
void ReadMargins(const DescriptionNode& entry, Margins& margins);
// A sub-entry such as "Disabled": a copy of base as it is now, with the
// sub-entry's children applied. Null when memory failed.
std::unique_ptr<LookState> LoadSubState(const LookState& base, const DescriptionNode& entry);

}  // namespace quillet
