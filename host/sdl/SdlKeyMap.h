#pragma once

#include <SDL.h>

#include <cstdint>

namespace quillet {

// One entry of the key map: an SDL key and the handheld's virtual key code.
struct SdlKeyEntry {
  SDL_Keycode sdl;
  std::int32_t code;
};

// The handheld's virtual key code for an SDL key: the table in
// SdlKeyMap.cpp, then letters and digits by their upper-case ASCII code;
// 0 when the key has no code (it is then ignored).
std::int32_t MapSdlKey(SDL_Keycode key);

// The character a key produces as a character event besides its key code
// (Backspace 8, Tab 9, Enter 13, Escape 27), as the handheld's message
// translation does; 0 for keys whose characters come as text input.
std::int32_t SdlKeyCharacter(SDL_Keycode key);

}  // namespace quillet
