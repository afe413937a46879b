#pragma once
// ModifierFold: turns the left and right Shift, Alt and Ctrl keys into one code each
// (KEY_SHIFT, KEY_ALT, KEY_CTRL) that is held while either side is. Pressing the second key
// of a pair while the first is held, or releasing one of two held, reports nothing.

#include <cstdint>

class ModifierFold {
 public:
  // Every other code passes unchanged. For a modifier side: code becomes the folded code and
  // pressed whether either side is down; false when that state was reported already, and the
  // event is to be dropped.
  bool FoldModifierKey(uint32_t& code, bool& pressed);

 private:
  struct Pair {
    bool left = false;
    bool right = false;
    bool reported = false;
  };

  Pair m_shift;
  Pair m_alt;
  Pair m_ctrl;
};
