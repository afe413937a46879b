#include "platform/input/ScanCodes.h"

#include <array>

namespace plat {

namespace {

struct SdlKey {
  int sdl;       // SDL_Scancode (the USB usage number)
  uint8_t scan;  // our scan code
};

// Letters and digits follow the USB order (A..Z, 1..0), scan codes follow the key rows.
constexpr SdlKey kSdlKeys[] = {
    {4, 0x1E},   {5, 0x30},   {6, 0x2E},   {7, 0x20},   {8, 0x12},   {9, 0x21},   // A B C D E F
    {10, 0x22},  {11, 0x23},  {12, 0x17},  {13, 0x24},  {14, 0x25},  {15, 0x26},  // G H I J K L
    {16, 0x32},  {17, 0x31},  {18, 0x18},  {19, 0x19},  {20, 0x10},  {21, 0x13},  // M N O P Q R
    {22, 0x1F},  {23, 0x14},  {24, 0x16},  {25, 0x2F},  {26, 0x11},  {27, 0x2D},  // S T U V W X
    {28, 0x15},  {29, 0x2C},                                                      // Y Z
    {30, 0x02},  {31, 0x03},  {32, 0x04},  {33, 0x05},  {34, 0x06},               // 1 2 3 4 5
    {35, 0x07},  {36, 0x08},  {37, 0x09},  {38, 0x0A},  {39, 0x0B},               // 6 7 8 9 0
    {40, 0x1C},  // Return
    {41, 0x01},  // Escape
    {42, 0x0E},  // Backspace
    {43, 0x0F},  // Tab
    {44, 0x39},  // Space
    {45, 0x0C},  // -
    {46, 0x0D},  // =
    {47, 0x1A},  // [
    {48, 0x1B},  // ]
    {49, 0x2B},  // backslash
    {50, 0x2B},  // the ISO keyboard's # key sits where backslash is and sends the same code
    {51, 0x27},  // ;
    {52, 0x28},  // '
    {53, 0x29},  // `
    {54, 0x33},  // ,
    {55, 0x34},  // .
    {56, 0x35},  // /
    {57, 0x3A},  // Caps Lock
    {58, 0x3B},  {59, 0x3C},  {60, 0x3D},  {61, 0x3E},  {62, 0x3F},  // F1 to F5
    {63, 0x40},  {64, 0x41},  {65, 0x42},  {66, 0x43},  {67, 0x44},  // F6 to F10
    {68, 0x57},  {69, 0x58},                                         // F11 F12
    {70, 0xB7},  // Print Screen (SysRq)
    {71, 0x46},  // Scroll Lock
    {72, 0xC5},  // Pause
    {73, 0xD2},  // Insert
    {74, 0xC7},  // Home
    {75, 0xC9},  // Page Up
    {76, 0xD3},  // Delete
    {77, 0xCF},  // End
    {78, 0xD1},  // Page Down
    {79, 0xCD},  // Right
    {80, 0xCB},  // Left
    {81, 0xD0},  // Down
    {82, 0xC8},  // Up
    {83, 0x45},  // Num Lock
    {84, 0xB5},  // keypad /
    {85, 0x37},  // keypad *
    {86, 0x4A},  // keypad -
    {87, 0x4E},  // keypad +
    {88, 0x9C},  // keypad Enter
    {89, 0x4F},  {90, 0x50},  {91, 0x51},  // keypad 1 2 3
    {92, 0x4B},  {93, 0x4C},  {94, 0x4D},  // keypad 4 5 6
    {95, 0x47},  {96, 0x48},  {97, 0x49},  // keypad 7 8 9
    {98, 0x52},  // keypad 0
    {99, 0x53},  // keypad .
    {100, 0x56},  // the ISO keyboard's extra key beside left Shift
    {101, 0xDD},  // Application (menu key)
    {102, 0xDE},  // Power
    {103, 0x8D},  // keypad =
    {104, 0x64},  {105, 0x65},  {106, 0x66},  // F13 F14 F15
    {127, 0xA0},  // Mute
    {128, 0xB0},  // Volume Up
    {129, 0xAE},  // Volume Down
    {133, 0xB3},  // keypad ,
    {135, 0x73},  // Japanese Ro
    {136, 0x70},  // Japanese Kana
    {137, 0x7D},  // Japanese Yen
    {138, 0x79},  // Japanese Convert
    {139, 0x7B},  // Japanese No Convert
    {154, 0xB7},  // SysRq
    {224, DIK_LCONTROL},
    {225, DIK_LSHIFT},
    {226, DIK_LMENU},
    {227, DIK_LWIN},
    {228, DIK_RCONTROL},
    {229, DIK_RSHIFT},
    {230, DIK_RMENU},
    {231, DIK_RWIN},
    {258, 0x99},  // next track
    {259, 0x90},  // previous track
    {260, 0xA4},  // media stop
    {261, 0xA2},  // play / pause
    {262, 0xA0},  // media mute
    {263, 0xED},  // media select
    {264, 0xB2},  // WWW (web home)
    {265, 0xEC},  // mail
    {266, 0xA1},  // calculator
    {267, 0xEB},  // my computer
    {268, 0xE5},  // web search
    {269, 0xB2},  // web home
    {270, 0xEA},  // web back
    {271, 0xE9},  // web forward
    {272, 0xE8},  // web stop
    {273, 0xE7},  // web refresh
    {274, 0xE6},  // web favourites
    {282, 0xDF},  // sleep
};

constexpr int kSdlScancodeCount = 512;  // SDL_NUM_SCANCODES

constexpr std::array<uint8_t, kSdlScancodeCount> BuildTable() {
  std::array<uint8_t, kSdlScancodeCount> table{};
  for (const SdlKey& key : kSdlKeys) table[static_cast<std::size_t>(key.sdl)] = key.scan;
  return table;
}

constexpr std::array<uint8_t, kSdlScancodeCount> kTable = BuildTable();

}  // namespace

uint8_t ScanCodeFromSdl(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= kSdlScancodeCount) return 0;
  return kTable[static_cast<std::size_t>(sdlScancode)];
}

}  // namespace plat
