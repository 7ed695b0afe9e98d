#include "engine/LayoutAnalysis.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace quillet {

namespace {

struct PixelPos {
  int32_t x;
  int32_t y;
};

// The pending pixels of one flood fill. It grows by steps of 512, 4096, 32768, ... so a
// large picture costs few reallocations while a speck stays cheap.
class PendingList {
 public:
  bool Init() {
    capacity_ = 512;
    step_ = 512;
    size_ = 0;
    entries_.reset(new (std::nothrow) PixelPos[capacity_]);
    return entries_ != nullptr;
  }

  bool Append(PixelPos p) {
    if (size_ == capacity_) {
      step_ *= 8;
      size_t grown = capacity_ + step_;
      std::unique_ptr<PixelPos[]> bigger(new (std::nothrow) PixelPos[grown]);
      if (!bigger) return false;
      std::memcpy(bigger.get(), entries_.get(), size_ * sizeof(PixelPos));
      entries_ = std::move(bigger);
      capacity_ = grown;
    }
    entries_[size_++] = p;
    return true;
  }

  bool Empty() const { return size_ == 0; }

  // Takes the entry after the one taken last and moves the last entry into its place.
  PixelPos Take() {
    position_ = (position_ + 1) % size_;
    PixelPos p = entries_[position_];
    entries_[position_] = entries_[size_ - 1];
    --size_;
    return p;
  }

  void Restart() {
    size_ = 0;
    position_ = 0;
  }

 private:
  std::unique_ptr<PixelPos[]> entries_;
  size_t capacity_ = 0;
  size_t step_ = 0;
  size_t size_ = 0;
  size_t position_ = 0;
};

bool Inside(const Component& inner, const Component& outer) {
  return outer.xMin <= inner.xMin && inner.xMax <= outer.xMax && outer.yMin <= inner.yMin &&
         inner.yMax <= outer.yMax;
}

}  // namespace

bool LayoutAnalysis::FindComponents() {
  components.clear();
  if (data == nullptr || width < 3 || height < 3) return true;

  const size_t w = static_cast<size_t>(width);
  const size_t size = w * static_cast<size_t>(height);
  std::unique_ptr<uint8_t[]> map(new (std::nothrow) uint8_t[size]);
  PendingList pending;
  if (!map || !pending.Init()) return false;

  for (size_t p = 0; p < size; ++p) map[p] = data[p] > threshold ? 255 : 0;
  // A cleared frame keeps every set pixel's four neighbours inside the map.
  std::memset(map.get(), 0, w);
  std::memset(map.get() + size - w, 0, w);
  for (int32_t y = 0; y < height; ++y) {
    map[y * w] = 0;
    map[y * w + w - 1] = 0;
  }

  std::vector<Component> found;
  for (int32_t y = 1; y < height - 1; ++y) {
    uint8_t* row = map.get() + y * w;
    for (int32_t x = 1; x < width - 1; ++x) {
      if (row[x] == 0) continue;
      row[x] = 0;
      int32_t xMin = x, xMax = x, yMin = y, yMax = y;
      pending.Restart();
      pending.Append({x, y});
      while (!pending.Empty()) {
        const PixelPos p = pending.Take();
        const PixelPos neighbours[4] = {
            {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x + 1, p.y}, {p.x, p.y - 1}};
        for (const PixelPos& n : neighbours) {
          uint8_t& cell = map[n.y * w + n.x];
          if (cell == 0) continue;
          cell = 0;
          if (!pending.Append(n)) {
            components.clear();
            return false;
          }
          if (n.x < xMin) xMin = n.x;
          if (n.x > xMax) xMax = n.x;
          if (n.y < yMin) yMin = n.y;
          if (n.y > yMax) yMax = n.y;
        }
      }
      Component c;
      c.xMin = static_cast<int16_t>(xMin);
      c.yMin = static_cast<int16_t>(yMin);
      c.xMax = static_cast<int16_t>(xMax);
      c.yMax = static_cast<int16_t>(yMax);
      c.width = static_cast<int16_t>(xMax - xMin + 1);
      c.height = static_cast<int16_t>(yMax - yMin + 1);
      if (c.width <= 1 && c.height <= 1) continue;
      found.push_back(c);
    }
  }

  RemoveNestedComponents(found);
  OrderComponentBands(found);
  components = std::move(found);
  return true;
}

void RemoveNestedComponents(std::vector<Component>& components) {
  const ptrdiff_t n = static_cast<ptrdiff_t>(components.size());
  std::vector<char> deleted(components.size(), 0);
  for (ptrdiff_t p = 0; p < n; ++p) {
    if (deleted[p]) continue;
    const Component& outer = components[p];
    for (ptrdiff_t q = p - 1; q >= 0; --q) {
      const Component& c = components[q];
      if (c.yMax + 10 < outer.yMin) break;
      if (Inside(c, outer)) deleted[q] = 1;
    }
    for (ptrdiff_t q = p + 1; q < n; ++q) {
      const Component& c = components[q];
      if (outer.yMax + 10 < c.yMin) break;
      if (Inside(c, outer)) deleted[q] = 1;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < components.size(); ++i) {
    if (!deleted[i]) components[kept++] = components[i];
  }
  components.resize(kept);
}

void OrderComponentBands(std::vector<Component>& components) {
  const size_t n = components.size();
  // Every swap removes one inversion of the right edges, so the passes end.
  for (size_t i = 0; i + 1 < n; ++i) {
    bool swapped = true;
    while (swapped) {
      swapped = false;
      for (size_t j = i + 1; j < n; ++j) {
        Component& left = components[j - 1];
        Component& right = components[j];
        if (left.yMax < right.yMin) break;
        if (left.xMax < right.xMax) {
          std::swap(left, right);
          swapped = true;
        }
      }
    }
  }
}

}  // namespace quillet
