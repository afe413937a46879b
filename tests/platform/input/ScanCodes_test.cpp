/*
 * Checks the translation of SDL scancodes into one-byte keyboard scan codes. A table pins chosen
 * keys to exact values, a loop makes sure that no letter or digit lacks a code or shares one, and
 * the last test passes keys without a code and numbers outside SDL's range. The answer 0 means
 * that there is no code.
 */
#include "platform/input/ScanCodes.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

namespace {

struct Row {
  SDL_Scancode sdl;
  uint8_t scan;
};

TEST(ScanCodesTest, SdlKeysMapToTheKeyboardsScanCodes) {
  // The codes follow the rows of the keyboard, Q 0x10, A 0x1E, Z 0x2C, while SDL numbers letters
  // by the alphabet, so no fixed offset links the two. Several keys differ from a partner only by
  // the top bit: left Ctrl 0x1D and right Ctrl 0x9D, Return 0x1C and keypad Enter 0x9C, keypad 7
  // 0x47 and Home 0xC7.
  const Row rows[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_MINUS, 0x0C},    {SDL_SCANCODE_EQUALS, 0x0D},      {SDL_SCANCODE_BACKSPACE, 0x0E},
      {SDL_SCANCODE_TAB, 0x0F},      {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_P, 0x19},
      {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_LCTRL, 0x1D},    {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_L, 0x26},
      {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},
      {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_M, 0x32},        {SDL_SCANCODE_COMMA, 0x33},       {SDL_SCANCODE_PERIOD, 0x34},
      {SDL_SCANCODE_SLASH, 0x35},    {SDL_SCANCODE_RSHIFT, 0x36},      {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_LALT, 0x38},     {SDL_SCANCODE_SPACE, 0x39},       {SDL_SCANCODE_CAPSLOCK, 0x3A},
      {SDL_SCANCODE_F1, 0x3B},       {SDL_SCANCODE_F10, 0x44},         {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
      {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},      {SDL_SCANCODE_KP_MINUS, 0x4A},
      {SDL_SCANCODE_KP_5, 0x4C},     {SDL_SCANCODE_KP_PLUS, 0x4E},     {SDL_SCANCODE_KP_1, 0x4F},
      {SDL_SCANCODE_KP_0, 0x52},     {SDL_SCANCODE_KP_PERIOD, 0x53},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
      {SDL_SCANCODE_F11, 0x57},      {SDL_SCANCODE_F12, 0x58},         {SDL_SCANCODE_F13, 0x64},
      {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},       {SDL_SCANCODE_KP_COMMA, 0xB3},
      {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
      {SDL_SCANCODE_PAUSE, 0xC5},    {SDL_SCANCODE_HOME, 0xC7},        {SDL_SCANCODE_UP, 0xC8},
      {SDL_SCANCODE_PAGEUP, 0xC9},   {SDL_SCANCODE_LEFT, 0xCB},        {SDL_SCANCODE_RIGHT, 0xCD},
      {SDL_SCANCODE_END, 0xCF},      {SDL_SCANCODE_DOWN, 0xD0},        {SDL_SCANCODE_PAGEDOWN, 0xD1},
      {SDL_SCANCODE_INSERT, 0xD2},   {SDL_SCANCODE_DELETE, 0xD3},      {SDL_SCANCODE_LGUI, 0xDB},
      {SDL_SCANCODE_RGUI, 0xDC},     {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_MUTE, 0xA0},
      {SDL_SCANCODE_AUDIONEXT, 0x99}, {SDL_SCANCODE_SLEEP, 0xDF},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(plat::ScanCodeFromSdl(row.sdl), row.scan) << "sdl " << row.sdl;
  }
}

TEST(ScanCodesTest, EveryLetterAndDigitHasItsOwnCode) {
  bool seen[256] = {};
  // SDL numbers A to Z, then 1 to 9, then 0 without a gap, so the loop covers 36 keys.
  for (int sdl = SDL_SCANCODE_A; sdl <= SDL_SCANCODE_0; ++sdl) {
    const uint8_t scan = plat::ScanCodeFromSdl(sdl);
    ASSERT_NE(scan, 0) << "sdl " << sdl;
    // A shared code is noted and the loop goes on, while a missing one ends the test. The cast
    // prints the code as a number; a uint8_t would come out as a character.
    EXPECT_FALSE(seen[scan]) << "sdl " << sdl << " repeats scan code " << int(scan);
    seen[scan] = true;
  }
}

TEST(ScanCodesTest, UnknownAndOutOfRangeKeysGiveZero) {
  // F24 and KP_HEXADECIMAL are real SDL keys without a code here. SDL's table has 512 entries, so
  // 511 is the last valid index and 512 the first one past it.
  for (int sdl : {-1, int(SDL_SCANCODE_UNKNOWN), int(SDL_SCANCODE_F24), int(SDL_SCANCODE_KP_HEXADECIMAL), 511, 512,
                  100000}) {
    EXPECT_EQ(plat::ScanCodeFromSdl(sdl), 0) << "sdl " << sdl;
  }
}

}  // namespace
