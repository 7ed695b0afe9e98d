// Whether this build runs under AddressSanitizer, whose shadow memory makes address-space
// caps meaningless: code and tests that set such caps ask here first.
#pragma once

namespace quillet {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace quillet
