/*
 * Translates SDL keys by searching two small tables, with arithmetic for letters and digits. The
 * two lookups are independent, so one key press can give both a key code and a character.
 */
#include "host/sdl/SdlKeyMap.h"

#include <iterator>

namespace quillet {

namespace {

constexpr SdlKeyEntry kKeyMap[] = {
    {SDLK_LEFT, 37},      {SDLK_UP, 38},       {SDLK_RIGHT, 39},  {SDLK_DOWN, 40},
    {SDLK_RETURN, 13},    {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27}, {SDLK_BACKSPACE, 8},
    {SDLK_TAB, 9},        {SDLK_LSHIFT, 16},   {SDLK_RSHIFT, 16}, {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},     {SDLK_CAPSLOCK, 20}, {SDLK_DELETE, 46}, {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109}, {SDLK_SPACE, 32},
};

// SDL sends no text input for these keys, so their characters have to come from here.
constexpr SdlKeyEntry kKeyCharacters[] = {
    {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},
};

}  // namespace

std::int32_t MapSdlKey(SDL_Keycode key) {
  for (const SdlKeyEntry& e : kKeyMap) {
    if (e.sdl == key) return e.code;
  }
  // SDL numbers letter keys by lower-case ASCII: SDLK_c gives 'A' + 2 = 67.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  return 0;
}

std::int32_t SdlKeyCharacter(SDL_Keycode key) {
  for (const SdlKeyEntry& e : kKeyCharacters) {
    if (e.sdl == key) return e.code;
  }
  return 0;
}

}  // namespace quillet
