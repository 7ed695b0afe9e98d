// Class-level allocation through the current heap, without exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "toolkit/runtime/Heap.h"

// Declares non-throwing class-level new/delete (plain, array and the form that
// labels the block with its creation site: new (__FILE__, __LINE__) T) that go
// through the current heap. When the heap returns null the new-expression
// yields null and no constructor runs; every creation site checks for null.
// Use it inside classes that cannot derive from HeapObject.
#define QUILLET_HEAP_OBJECT                                                            \
  static void* operator new(std::size_t size) noexcept {                               \
    return ::quillet::HeapAllocate(size);                                              \
  }                                                                                    \
  static void* operator new[](std::size_t size) noexcept {                             \
    return ::quillet::HeapAllocate(size);                                              \
  }                                                                                    \
  static void* operator new(std::size_t size, const char* file, int line) noexcept {   \
    return ::quillet::HeapAllocate(size, file, static_cast<uint16_t>(line));           \
  }                                                                                    \
  static void* operator new[](std::size_t size, const char* file, int line) noexcept { \
    return ::quillet::HeapAllocate(size, file, static_cast<uint16_t>(line));           \
  }                                                                                    \
  static void* operator new(std::size_t, void* place) noexcept {                       \
    return place;                                                                      \
  }                                                                                    \
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {        \
    return ::quillet::HeapAllocate(size);                                              \
  }                                                                                    \
  static void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {      \
    return ::quillet::HeapAllocate(size);                                              \
  }                                                                                    \
  static void operator delete(void* block, const std::nothrow_t&) noexcept {           \
    ::quillet::HeapRelease(block);                                                     \
  }                                                                                    \
  static void operator delete[](void* block, const std::nothrow_t&) noexcept {         \
    ::quillet::HeapRelease(block);                                                     \
  }                                                                                    \
  static void operator delete(void* block) noexcept {                                  \
    ::quillet::HeapRelease(block);                                                     \
  }                                                                                    \
  static void operator delete[](void* block) noexcept {                                \
    ::quillet::HeapRelease(block);                                                     \
  }                                                                                    \
  static void operator delete(void* block, const char*, int) noexcept {                \
    ::quillet::HeapRelease(block);                                                     \
  }                                                                                    \
  static void operator delete[](void* block, const char*, int) noexcept {              \
    ::quillet::HeapRelease(block);                                                     \
  }                                                                                    \
  static void operator delete(void*, void*) noexcept {}

namespace quillet {

// Base of toolkit objects created with new: their storage comes from the
// current heap (Heap.h) and creation returns null instead of throwing.
class HeapObject {
 public:
  QUILLET_HEAP_OBJECT
};

}  // namespace quillet
