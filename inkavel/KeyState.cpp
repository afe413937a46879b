/*
 * Keeps a private copy of the last key state and derives modifier bits from it. One lock covers
 * the whole copy and the whole scan, so the bits never mix two states.
 */
#include "inkavel/KeyState.h"

#include <cstring>

#include "core/IInput.h"
#include "platform/input/ScanCodes.h"

namespace {

struct ModifierKey {
  uint8_t scan;
  uint16_t bit;
};

constexpr ModifierKey kModifiers[] = {
    {plat::DIK_LCONTROL, INPUT_MOD_LCONTROL}, {plat::DIK_RCONTROL, INPUT_MOD_RCONTROL},
    {plat::DIK_LSHIFT, INPUT_MOD_LSHIFT},     {plat::DIK_RSHIFT, INPUT_MOD_RSHIFT},
    {plat::DIK_LMENU, INPUT_MOD_LALT},        {plat::DIK_RMENU, INPUT_MOD_RALT},
    {plat::DIK_LWIN, INPUT_MOD_LWIN},         {plat::DIK_RWIN, INPUT_MOD_RWIN},
};

}  // namespace

void KeyState::Store(const uint8_t* state) {
  std::lock_guard lock(m_lock);
  std::memcpy(m_keys.data(), state, m_keys.size());
}

uint16_t KeyState::Modifiers() const {
  std::lock_guard lock(m_lock);
  uint16_t bits = 0;
  for (const ModifierKey& key : kModifiers) {
    // Left and right keys set separate bits: both Shifts held give two.
    if (m_keys[key.scan] & 0x80) bits |= key.bit;
  }
  return bits;
}
