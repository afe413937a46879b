/*
 * Remembers which sides of each pair are down and what was last reported, so it works only if
 * every press and release passes through it.
 */
#include "viskor/client/ModifierFold.h"

#include "platform/input/ScanCodes.h"
#include "viskor/client/KeyCombination.h"

bool ModifierFold::FoldModifierKey(uint32_t& code, bool& pressed) {
  Pair* pair = nullptr;
  bool left = false;
  uint32_t folded = 0;
  switch (code) {
    case plat::DIK_LSHIFT:
    case plat::DIK_RSHIFT:
      pair = &m_shift;
      left = code == plat::DIK_LSHIFT;
      folded = KEY_SHIFT;
      break;
    case plat::DIK_LMENU:
    case plat::DIK_RMENU:
      pair = &m_alt;
      left = code == plat::DIK_LMENU;
      folded = KEY_ALT;
      break;
    case plat::DIK_LCONTROL:
    case plat::DIK_RCONTROL:
      pair = &m_ctrl;
      left = code == plat::DIK_LCONTROL;
      folded = KEY_CTRL;
      break;
    default:
      return true;
  }
  (left ? pair->left : pair->right) = pressed;
  const bool down = pair->left || pair->right;
  // A repeated press of a held side ends here too, as does a release with no press before it:
  // neither changes the pair's state.
  if (down == pair->reported) return false;
  pair->reported = down;
  code = folded;
  pressed = down;
  return true;
}
