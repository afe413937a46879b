#pragma once
// Keyboard scan codes as the game knows them: one byte per physical key, the PC keyboard's
// set-1 codes with 0x80 added for the extended keys (right Ctrl, arrows, keypad Enter...).
// The window layer reports keys by SDL scan code; ScanCodeFromSdl converts them.

#include <cstdint>

namespace plat {

constexpr uint8_t DIK_LCONTROL = 0x1D;
constexpr uint8_t DIK_LSHIFT = 0x2A;
constexpr uint8_t DIK_RSHIFT = 0x36;
constexpr uint8_t DIK_LMENU = 0x38;  // left Alt
constexpr uint8_t DIK_RCONTROL = 0x9D;
constexpr uint8_t DIK_RMENU = 0xB8;  // right Alt
constexpr uint8_t DIK_LWIN = 0xDB;
constexpr uint8_t DIK_RWIN = 0xDC;

// The scan code of an SDL_Scancode value; 0 for keys the game's keyboard does not have.
uint8_t ScanCodeFromSdl(int sdlScancode);

}  // namespace plat
