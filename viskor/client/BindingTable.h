#pragma once
// BindingTable: the client's key and mouse bindings. Every keyboard and mouse event that
// reaches the game view becomes a change of an impulse, a numbered input action (1-119) that
// is pressed or released. Each game mode has its key map (which combinations raise which
// impulse) and a row of handlers (what runs when an impulse changes in that mode); the
// impulse states are shared by all modes, and code that does not react in a handler polls
// them. The mode is the global GameMode; the modes past GS_CINEMATIC get no bindings.
//
// A press of a code that completes a longer combination first releases the impulses of the
// combination's other codes; its release presses them again. Mouse moves and wheel steps are
// pulses: a press and a release at once, with the same data.

#include <cstdint>

#include "core/AppEvent.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/KeyCombination.h"
#include "viskor/client/KeyMap.h"
#include "viskor/client/ModifierFold.h"

class CVokaris;

// A handler of the application object: (impulse, state 0 or 1, the event's two data words)
// -> int, which nothing reads. Null is none.
using ImpulseHandler = int (CVokaris::*)(int32_t impulse, char state, const int32_t data[2]);

// What one input event means to the bindings.
struct InputStroke {
  uint32_t code = 0;
  bool pressed = false;
  int32_t data[2] = {0, 0};
  bool pulse = false;
};

class BindingTable {
 public:
  static constexpr int32_t kImpulseCount = 120;

  explicit BindingTable(CVokaris& owner);
  BindingTable(const BindingTable&) = delete;
  BindingTable& operator=(const BindingTable&) = delete;

  // The stroke of an input event (types 7-14); false for other events.
  static bool StrokeFromEvent(const AppEvent& event, InputStroke& stroke);

  // Empties the six key maps (their maxKeys stay) and sets every handler to none.
  void Reset();
  // Adds the combination for the impulse to the mode's map and sets the mode's handler of
  // the impulse, logging when it replaces a different one.
  void Bind(int32_t mode, const KeyCombination& keys, int32_t impulse, ImpulseHandler handler);
  // One input event into impulse changes; 1.
  int OnInputEvent(const AppEvent& event);
  void OnStroke(InputStroke stroke);
  // Sets to state the impulses that the codes of keys raise on their own.
  void SetKeysImpulseState(KeyCombination keys, char state);
  // Stores the state; when it changed, the current mode's handler of the impulse runs.
  void SetImpulseState(int32_t impulse, char state, int32_t data1, int32_t data2);
  // Without calling any handler.
  void ClearImpulse(int32_t impulse);
  void ResetImpulses();
  char PollImpulse(int32_t impulse) const;
  // The keyboard focus went: the held codes are forgotten, the impulse states stay.
  void ForgetHeldKeys() { m_held.Clear(); }

  const KeyCombination& HeldKeys() const { return m_held; }
  const KeyMap& GetKeyMap(int32_t mode) const { return m_maps[mode]; }
  ImpulseHandler GetHandler(int32_t mode, int32_t impulse) const { return m_handlers[mode][impulse]; }

 private:
  static bool IsImpulse(int32_t impulse) { return impulse > 0 && impulse < kImpulseCount; }
  static bool IsMode(int32_t mode) { return mode >= 0 && mode < GS_COUNT; }
  void Press(const InputStroke& stroke);
  void Release(const InputStroke& stroke);
  // The current mode's impulse for the held codes and key, and its combination.
  int32_t FindImpulse(const KeyCombination& held, int32_t key, KeyCombination& matched) const;

  CVokaris& m_owner;
  KeyMap m_maps[GS_COUNT];
  ImpulseHandler m_handlers[GS_COUNT][kImpulseCount] = {};
  KeyCombination m_held;
  uint8_t m_states[kImpulseCount] = {};
  ModifierFold m_fold;
};
