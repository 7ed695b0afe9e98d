// The names windows know for paths, events and services, and small helpers
// shared by the window classes.
#pragma once

#include <cstddef>
#include <cstring>

#include "toolkit/graphics/Rect.h"

namespace quillet {

// Path words of FindObject.
inline constexpr const char kPathFrame[] = "Frame";
inline constexpr const char kPathForm[] = "Form";
inline constexpr const char kPathSelf[] = "Self";
inline constexpr const char kPathCore[] = "Core";

// Events windows create on demand (frames add the last two).
inline constexpr const char kEventDefault[] = "Default";
inline constexpr const char kEventShow[] = "Show";
inline constexpr const char kEventHide[] = "Hide";
inline constexpr const char kEventResize[] = "Resize";
inline constexpr const char kEventSelect[] = "Select";
inline constexpr const char kEventScroll[] = "Scroll";
inline constexpr const char kEventClientChange[] = "ClientChange";

// Services windows create on demand (forms add the last two).
inline constexpr const char kServiceShow[] = "Show";
inline constexpr const char kServiceHide[] = "Hide";
inline constexpr const char kServiceInvalidate[] = "Invalidate";
inline constexpr const char kServiceRefresh[] = "Refresh";
inline constexpr const char kServiceOpen[] = "Open";
inline constexpr const char kServiceClose[] = "Close";
inline constexpr const char kServiceShutDown[] = "ShutDown";

inline constexpr const char* kWindowEvents[] = {kEventDefault, kEventShow, kEventHide, kEventResize,
                                                kEventSelect};
inline constexpr const char* kFrameEvents[] = {kEventScroll, kEventClientChange};

// The entry of names equal to name (the list's own text, which lives for
// the whole run), or null.
template <size_t N>
const char* KnownName(const char* name, const char* const (&names)[N]) {
  if (!name) return nullptr;
  for (const char* known : names)
    if (std::strcmp(known, name) == 0) return known;
  return nullptr;
}

// True when the first length bytes of path are exactly word.
inline bool HeadIs(const char* path, size_t length, const char* word) {
  return std::strlen(word) == length && std::strncmp(path, word, length) == 0;
}

// Byte-wise equality where null equals only null.
inline bool SameText(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// rect := rect ∩ clip, an empty result with a size of (0, 0).
inline void ClipRect(Rect& rect, const Rect& clip) {
  if (!rect.Intersect(clip)) rect.size.Set(0, 0);
}

}  // namespace quillet
