#pragma once
// Keyboard scan codes as the game knows them: one byte per physical key, the PC keyboard's
// set-1 codes with 0x80 added for the extended keys (right Ctrl, arrows, keypad Enter...).
// The window layer reports keys by SDL scan code; ScanCodeFromSdl converts them.

#include <cstdint>

namespace plat {

constexpr uint8_t DIK_ESCAPE = 0x01;
// DIK_0 follows DIK_9: the digits run 1, 2, ..., 9, 0 along the top row.
constexpr uint8_t DIK_1 = 0x02;
constexpr uint8_t DIK_9 = 0x0A;
constexpr uint8_t DIK_0 = 0x0B;
constexpr uint8_t DIK_BACK = 0x0E;  // Backspace
constexpr uint8_t DIK_TAB = 0x0F;
constexpr uint8_t DIK_Q = 0x10;
constexpr uint8_t DIK_W = 0x11;
constexpr uint8_t DIK_E = 0x12;
constexpr uint8_t DIK_T = 0x14;
constexpr uint8_t DIK_I = 0x17;
constexpr uint8_t DIK_P = 0x19;
constexpr uint8_t DIK_RETURN = 0x1C;
constexpr uint8_t DIK_LCONTROL = 0x1D;
constexpr uint8_t DIK_A = 0x1E;
constexpr uint8_t DIK_S = 0x1F;
constexpr uint8_t DIK_D = 0x20;
constexpr uint8_t DIK_H = 0x23;
constexpr uint8_t DIK_J = 0x24;
constexpr uint8_t DIK_K = 0x25;
constexpr uint8_t DIK_L = 0x26;
constexpr uint8_t DIK_LSHIFT = 0x2A;
constexpr uint8_t DIK_Z = 0x2C;
constexpr uint8_t DIK_X = 0x2D;
constexpr uint8_t DIK_C = 0x2E;
constexpr uint8_t DIK_V = 0x2F;
constexpr uint8_t DIK_B = 0x30;
constexpr uint8_t DIK_M = 0x32;
constexpr uint8_t DIK_RSHIFT = 0x36;
constexpr uint8_t DIK_MULTIPLY = 0x37;  // keypad *
constexpr uint8_t DIK_LMENU = 0x38;     // left Alt
constexpr uint8_t DIK_SPACE = 0x39;
constexpr uint8_t DIK_F1 = 0x3B;  // F1 to F10 follow in order
constexpr uint8_t DIK_F2 = 0x3C;
constexpr uint8_t DIK_F3 = 0x3D;
constexpr uint8_t DIK_F5 = 0x3F;
constexpr uint8_t DIK_F10 = 0x44;
constexpr uint8_t DIK_SUBTRACT = 0x4A;  // keypad -
constexpr uint8_t DIK_ADD = 0x4E;       // keypad +
constexpr uint8_t DIK_F11 = 0x57;
constexpr uint8_t DIK_F12 = 0x58;
constexpr uint8_t DIK_RCONTROL = 0x9D;
constexpr uint8_t DIK_DIVIDE = 0xB5;  // keypad /
constexpr uint8_t DIK_RMENU = 0xB8;   // right Alt
constexpr uint8_t DIK_UP = 0xC8;
constexpr uint8_t DIK_PRIOR = 0xC9;  // Page Up
constexpr uint8_t DIK_LEFT = 0xCB;
constexpr uint8_t DIK_RIGHT = 0xCD;
constexpr uint8_t DIK_DOWN = 0xD0;
constexpr uint8_t DIK_NEXT = 0xD1;  // Page Down
constexpr uint8_t DIK_LWIN = 0xDB;
constexpr uint8_t DIK_RWIN = 0xDC;

// The scan code of an SDL_Scancode value; 0 for keys the game's keyboard does not have.
uint8_t ScanCodeFromSdl(int sdlScancode);

}  // namespace plat
