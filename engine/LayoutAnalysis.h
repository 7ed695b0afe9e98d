#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"

namespace quillet {

// Finds the connected areas of ink that no word covers on one page.
class LayoutAnalysis {
 public:
  // Residual mask being analysed: width x height bytes, row 0 the bottom row.
  // Not owned; set only while the analysis runs.
  const uint8_t* data = nullptr;
  int32_t width = 0;      // pixels
  int32_t height = 0;     // pixels
  int32_t threshold = 0;  // a residual byte above it is ink (128 once set up)
  // Components in the order reflow takes them from the end: bottom band first,
  // right to left within a band.
  std::vector<Component> components;

  int32_t ComponentCount() const { return static_cast<int32_t>(components.size()); }

  // Replaces `components` with the components of `data`: the four-connected areas of the
  // pixels above `threshold` (the outermost rows and columns never count), single pixels dropped,
  // components nested in another within a 10-row window removed, then ordered by bands.
  // Returns false, with `components` empty, when a work buffer cannot be allocated;
  // nothing is written outside the buffers it owns.
  bool FindComponents();

  // FindComponents for a residual whose bytes are all either 0 or above `threshold`: the
  // residual itself (`data`, which must then be `residual`) serves as the map, the outermost
  // columns of its inner rows cleared, which saves a buffer and a pass. Same results and failures.
  bool FindComponentsInPlace(uint8_t* residual);

 private:
  // The components and the steps after them, on a map where nonzero bytes are set; the first
  // and last columns of its inner rows are cleared.
  bool FindInMap(uint8_t* map);
};

// The order steps of FindComponents, usable on any list: removes every component that lies
// inside another one near it (the window reaches 10 rows beyond either), keeping the order of
// the others. The list must run by lowest row, bottom first.
void RemoveNestedComponents(std::vector<Component>& components);

// Reorders neighbours that share rows so that, within a band, the right edges fall from the
// front of the list towards its end.
void OrderComponentBands(std::vector<Component>& components);

}  // namespace quillet
