/*
 * Turns input events into impulse changes and runs the handlers bound to them. An event becomes a
 * stroke, passes the modifier fold and reaches Press or Release, which look up the held codes in
 * the current mode's key map. Every handler call goes through SetImpulseState, which ignores a
 * state already stored. Held codes and impulse states are separate: clearing one leaves the other
 * as it was.
 */
#include "viskor/client/BindingTable.h"

#include "core/Log.h"
#include "viskor/client/CVokaris.h"

namespace {

// The event's 16-bit x and y as (y << 16) | x.
int32_t PackedPosition(int32_t word) {
  const uint32_t x = static_cast<uint32_t>(word) & 0xFFFF;
  const uint32_t y = (static_cast<uint32_t>(word) >> 16) & 0xFFFF;
  return static_cast<int32_t>(y << 16 | x);
}

}  // namespace

BindingTable::BindingTable(CVokaris& owner) : m_owner(owner) {}

bool BindingTable::StrokeFromEvent(const AppEvent& event, InputStroke& stroke) {
  stroke = InputStroke{};
  switch (event.type) {
    case AE_KEYDOWN:
    case AE_KEYUP:
      // The unsigned cast keeps high codes positive: 0x90000000 gives 0x90, not a sign-extended
      // value.
      stroke.code = static_cast<uint32_t>(event.data0) >> 24;
      stroke.pressed = event.type == AE_KEYDOWN;
      return true;
    case AE_MOUSEMOVE:
    case AE_WNDMOUSEMOVE:
      stroke.code = event.type == AE_MOUSEMOVE ? KEY_MOUSE_MOVE : KEY_MOUSE_MOVE_UI;
      stroke.pressed = true;
      stroke.data[0] = PackedPosition(event.data0);
      stroke.data[1] = PackedPosition(event.data1);
      stroke.pulse = true;
      return true;
    case AE_LBUTTON:
    case AE_RBUTTON:
    case AE_MBUTTON:
      // Relies on the three button event types and the three button codes running in the same
      // order.
      stroke.code = KEY_MOUSE_LEFT + static_cast<uint32_t>(event.type - AE_LBUTTON);
      stroke.pressed = event.data1 != 0;
      stroke.data[0] = PackedPosition(event.data0);
      return true;
    case AE_WHEEL:
      stroke.code = KEY_MOUSE_WHEEL;
      stroke.pressed = true;
      stroke.data[0] = PackedPosition(event.data0);
      // The low word stays unsigned, so 0xFF88 reaches the handler as 65416, not -120.
      stroke.data[1] = event.data1 & 0xFFFF;
      stroke.pulse = true;
      return true;
    default:
      return false;
  }
}

void BindingTable::Reset() {
  for (KeyMap& map : m_maps) map.Clear();
  for (auto& row : m_handlers) {
    for (ImpulseHandler& handler : row) handler = nullptr;
  }
}

void BindingTable::Bind(int32_t mode, const KeyCombination& keys, int32_t impulse, ImpulseHandler handler) {
  if (!IsMode(mode) || !IsImpulse(impulse)) return;
  ImpulseHandler& slot = m_handlers[mode][impulse];
  // The handler belongs to the impulse, not the combination, so a second combination bound with
  // another handler changes it for the first one too.
  if (slot && slot != handler) VOK_LOGF(LOG_INFO, "Bind warning: action was rebind for impulse: %d", impulse);
  m_maps[mode].Add(keys, impulse);
  slot = handler;
}

int BindingTable::OnInputEvent(const AppEvent& event) {
  InputStroke stroke;
  if (StrokeFromEvent(event, stroke)) OnStroke(stroke);
  return 1;
}

void BindingTable::OnStroke(InputStroke stroke) {
  if (!m_fold.FoldModifierKey(stroke.code, stroke.pressed)) return;
  if (!stroke.pressed) {
    Release(stroke);
    return;
  }
  Press(stroke);
  if (stroke.pulse) Release(stroke);
}

int32_t BindingTable::FindImpulse(const KeyCombination& held, int32_t key, KeyCombination& matched) const {
  if (!IsMode(GameMode)) {
    matched.Clear();
    return 0;
  }
  return m_maps[GameMode].FindImpulse(held, key, matched);
}

void BindingTable::Press(const InputStroke& stroke) {
  // A key already held is the keyboard's repeat.
  if (m_held.Contains(stroke.code)) return;
  m_held.Insert(stroke.code);
  KeyCombination matched;
  const int32_t impulse = FindImpulse(m_held, static_cast<int32_t>(stroke.code), matched);
  if (impulse == 0) return;
  // If A alone raises 5 and Ctrl with A raises 9, pressing Ctrl while A is held sets 5 to 0, then
  // 9 to 1. Release undoes this in reverse.
  SetKeysImpulseState(matched.Without(stroke.code), 0);
  SetImpulseState(impulse, 1, stroke.data[0], stroke.data[1]);
}

void BindingTable::Release(const InputStroke& stroke) {
  // After ForgetHeldKeys the release of a key ends here, so its impulse keeps its state.
  if (!m_held.Contains(stroke.code)) return;
  KeyCombination matched;
  const int32_t impulse = FindImpulse(m_held, static_cast<int32_t>(stroke.code), matched);
  if (impulse != 0) {
    SetImpulseState(impulse, 0, stroke.data[0], stroke.data[1]);
    SetKeysImpulseState(matched.Without(stroke.code), 1);
  }
  // Erased last, because the lookup above needs the code among the held ones to find its
  // combination.
  m_held.Erase(stroke.code);
}

// Every round takes at least one code out of keys, so it ends after Size() rounds at most.
void BindingTable::SetKeysImpulseState(KeyCombination keys, char state) {
  while (!keys.Empty()) {
    KeyCombination matched;
    const int32_t impulse = FindImpulse(keys, -1, matched);
    if (impulse == 0) return;
    SetImpulseState(impulse, state, 0, 0);
    keys = keys.Minus(matched);
  }
}

void BindingTable::SetImpulseState(int32_t impulse, char state, int32_t data1, int32_t data2) {
  if (!IsImpulse(impulse) || m_states[impulse] == static_cast<uint8_t>(state)) return;
  // Stored before the handler runs, so a handler that polls sees the new state, and stored even
  // when the mode has no handler.
  m_states[impulse] = static_cast<uint8_t>(state);
  if (!IsMode(GameMode)) return;
  const ImpulseHandler handler = m_handlers[GameMode][impulse];
  if (!handler) return;
  const int32_t data[2] = {data1, data2};
  (m_owner.*handler)(impulse, state, data);
}

void BindingTable::ClearImpulse(int32_t impulse) {
  if (IsImpulse(impulse)) m_states[impulse] = 0;
}

void BindingTable::ResetImpulses() {
  // A key still down does not raise its impulse again until it is released and pressed, since
  // Press ignores held codes.
  for (uint8_t& state : m_states) state = 0;
}

char BindingTable::PollImpulse(int32_t impulse) const {
  return IsImpulse(impulse) ? static_cast<char>(m_states[impulse]) : 0;
}
