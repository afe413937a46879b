// The client's bindings: the default table and the application object's side of the table.
#include "platform/input/ScanCodes.h"
#include "viskor/client/CVokaris.h"

namespace {

using namespace plat;

// A row of the default table: the combinations of one impulse and its handler.
struct DefaultBinding {
  // Passed to Bind with every combination of the row. UpdateCamera polls several of these by
  // number, so renumbering a row means changing the matching constant there too.
  int32_t impulse;
  // The outer list holds alternatives, and each inner list holds keys that belong together:
  // {{DIK_UP}, {DIK_W}} is either key, while {{KEY_CTRL, DIK_A}} is one combination of two.
  std::initializer_list<KeyCombination> keys;
  // May be null. The impulse is then bound without an action, as for 16 and 17, which the camera
  // reads through PollImpulse.
  ImpulseHandler handler;
};

// The rows both game view modes share, in the order they are bound (the order matters where
// a combination moves: Ctrl goes to impulse 31 first, then to 18).
void BindViewMode(CVokaris& game, int32_t mode, ImpulseHandler steer) {
  // The steering rows 7 to 10 take their handler from the caller, so one table serves both modes.
  const DefaultBinding rows[] = {
      {2, {{DIK_ESCAPE}}, &CVokaris::OnModeAction},
      {7, {{DIK_UP}, {DIK_W}}, steer},
      {8, {{DIK_DOWN}, {DIK_S}}, steer},
      {9, {{DIK_LEFT}, {DIK_A}}, steer},
      {10, {{DIK_RIGHT}, {DIK_D}}, steer},
      {11, {{KEY_SHIFT}}, nullptr},
      {13, {{KEY_MOUSE_MOVE}}, &CVokaris::OnMouseMoveAction},
      {14, {{KEY_MOUSE_MOVE_UI}}, &CVokaris::OnMouseMoveAction},
      {15, {{KEY_MOUSE_WHEEL}}, &CVokaris::OnZoomAction},
      {16, {{DIK_PRIOR}}, nullptr},
      {17, {{DIK_NEXT}}, nullptr},
      {19, {{KEY_MOUSE_RIGHT}}, &CVokaris::OnPickAction},
      {20, {{KEY_MOUSE_LEFT}}, &CVokaris::OnClickAction},
      {30, {{KEY_ALT}}, nullptr},
      {31, {{KEY_CTRL}}, nullptr},
      {18, {{KEY_MOUSE_MIDDLE}, {KEY_CTRL}}, &CVokaris::OnMouseLookAction},
      {32, {{DIK_ADD}}, &CVokaris::OnKeyAction},
      {33, {{DIK_SUBTRACT}}, &CVokaris::OnKeyAction},
      {34, {{DIK_MULTIPLY}}, &CVokaris::OnKeyAction},
      {35, {{DIK_DIVIDE}}, &CVokaris::OnKeyAction},
      {36, {{DIK_P}}, &CVokaris::OnKeyAction},
      {37, {{DIK_J}}, &CVokaris::OnKeyAction},
      {38, {{DIK_I}}, &CVokaris::OnKeyAction},
      {39, {{DIK_M}}, &CVokaris::OnKeyAction},
      {40, {{DIK_F1}}, &CVokaris::OnKeyAction},
      {41, {{DIK_Q}}, &CVokaris::OnKeyAction},
      {42, {{DIK_C}}, &CVokaris::OnKeyAction},
      {43, {{DIK_SPACE}}, &CVokaris::OnKeyAction},
      {44, {{DIK_B}}, &CVokaris::OnKeyAction},
      {45, {{DIK_F2}}, &CVokaris::OnKeyAction},
      {46, {{DIK_F3}}, &CVokaris::OnKeyAction},
      {47, {{DIK_T}}, &CVokaris::OnKeyAction},
      {48, {{DIK_L}}, &CVokaris::OnKeyAction},
      {49, {{DIK_BACK}}, &CVokaris::OnInterfaceAction},
      {50, {{DIK_X}}, &CVokaris::OnKeyAction},
      {51, {{DIK_Z}}, &CVokaris::OnKeyAction},
      {52, {{DIK_H}}, &CVokaris::OnKeyAction},
      {53, {{DIK_V}}, &CVokaris::OnKeyAction},
      {54, {{DIK_K}}, &CVokaris::OnKeyAction},
      {55, {{KEY_CTRL, DIK_A}}, &CVokaris::OnKeyAction},
      {56, {{DIK_RETURN}}, &CVokaris::OnChatAction},
      {57, {{DIK_E}}, &CVokaris::OnKeyAction},
      {119, {{KEY_ALT, DIK_M}}, &CVokaris::OnDebugKeyAction},
  };
  // Each alternative becomes its own binding to the same impulse, so row 7 makes two Bind calls,
  // one for Up and one for W.
  for (const DefaultBinding& row : rows) {
    for (const KeyCombination& keys : row.keys) game.Bind(mode, keys, row.impulse, row.handler);
  }
  // F5 to F9 have consecutive scan codes, so one index moves key and impulse together: i = 2 binds
  // F7 to impulse 23.
  for (int32_t i = 0; i < 5; ++i) game.Bind(mode, {uint32_t(DIK_F5 + i)}, 21 + i, &CVokaris::OnQuickSpellAction);
  for (int32_t i = 0; i < 3; ++i) {
    // F11 does not follow F10 in the scan codes, so these keys are picked one by one for impulses
    // 26 to 28.
    const uint32_t key = i == 0 ? DIK_F10 : (i == 1 ? DIK_F11 : DIK_F12);
    game.Bind(mode, {key}, 26 + i, &CVokaris::OnQuickChargeAction);
  }
  // Group n gets three impulses at fixed offsets. For n = 3 the key is DIK_1 + 2, bound plain to
  // 62, with Ctrl to 72 and with Alt to 112. The last Alt impulse is 118, just below the 119 of
  // Alt+M.
  for (int32_t n = 0; n < 10; ++n) {
    // The digit row runs 1 to 9, then 0.
    const uint32_t digit = n == 0 ? DIK_0 : DIK_1 + static_cast<uint32_t>(n - 1);
    game.Bind(mode, {digit}, 59 + n, &CVokaris::OnSelectGroupAction);
    game.Bind(mode, {KEY_CTRL, digit}, 69 + n, &CVokaris::OnStoreGroupAction);
    game.Bind(mode, {KEY_ALT, digit}, 109 + n, &CVokaris::OnDebugKeyAction);
  }
}

}  // namespace

void CVokaris::ResetBindings() { m_bindings.Reset(); }

// Adds to the table without resetting it first. In GS_GAME the steering keys have no handler and
// are only polled by the camera; in GS_FOLLOW they also call OnModeAction.
void CVokaris::SetDefaultBindings() {
  BindViewMode(*this, GS_GAME, nullptr);
  BindViewMode(*this, GS_FOLLOW, &CVokaris::OnModeAction);
  Bind(GS_FOLLOW, {DIK_TAB}, 29, &CVokaris::OnNextTroopAction);
  // Escape is impulse 58 here but 2 in the view modes, so skipping a cinematic never shares a
  // handler with the mode action.
  Bind(GS_CINEMATIC, {DIK_ESCAPE}, 58, &CVokaris::OnSkipCinematicAction);
}

void CVokaris::Bind(int32_t mode, const KeyCombination& keys, int32_t impulse, ImpulseHandler handler) {
  m_bindings.Bind(mode, keys, impulse, handler);
}

int CVokaris::OnInputEvent(const AppEvent& event) { return m_bindings.OnInputEvent(event); }

void CVokaris::SetKeysImpulseState(const KeyCombination& keys, char state) { m_bindings.SetKeysImpulseState(keys, state); }

void CVokaris::SetImpulseState(int32_t impulse, char state, int32_t data1, int32_t data2) {
  m_bindings.SetImpulseState(impulse, state, data1, data2);
}

void CVokaris::ClearImpulse(int32_t impulse) { m_bindings.ClearImpulse(impulse); }

// Reads the state without running a handler, which is how UpdateCamera samples its keys each
// frame.
char CVokaris::PollImpulse(int32_t impulse) const { return m_bindings.PollImpulse(impulse); }

void CVokaris::ResetImpulses() { m_bindings.ResetImpulses(); }
