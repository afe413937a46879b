// Random input event sequences through the client's bindings, with the default table. Each
// input is a run of 4-byte records: the event kind (key down or up, mouse move over the view
// or a window, a button, the wheel) and the game mode in the first byte, then a code or
// button state and two bytes of position or delta. After every event the held codes are
// exactly those pressed and not released since the input began (after the modifier fold),
// and every impulse a handler sees changes state; an event's work is bounded by the held
// set, so a slow event shows as libFuzzer's timeout. At the end every key goes up and the
// impulses are reset, so runs start alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/items/ApplicationItemServers.h"
#include "engine/scene/SceneClasses.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/CVokaris.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

// Every handler checks that its impulse really changed to the state it is told.
class CheckingVokaris final : public CVokaris {
 public:
  int OnModeAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnMouseMoveAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnZoomAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnMouseLookAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnPickAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnClickAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnQuickSpellAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnQuickChargeAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnNextTroopAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnKeyAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnInterfaceAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnChatAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnSkipCinematicAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnSelectGroupAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnStoreGroupAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }
  int OnDebugKeyAction(int32_t i, char s, const int32_t d[2]) override { return Check(i, s, d); }

 private:
  int Check(int32_t impulse, char state, const int32_t data[2]) {
    if (!data || impulse <= 0 || impulse >= BindingTable::kImpulseCount) __builtin_trap();
    if ((state != 0 && state != 1) || PollImpulse(impulse) != state) __builtin_trap();
    if (GameMode < GS_GAME || GameMode > GS_CINEMATIC) __builtin_trap();
    return 1;
  }
};

CheckingVokaris& Game() {
  static std::unique_ptr<CheckingVokaris> game = [] {
    g_Kernel->SetAssertHandler(Trap);
    SupplySceneClasses();
    InstallItemServers();
    auto made = std::make_unique<CheckingVokaris>();
    made->SetDefaultBindings();
    return made;
  }();
  return *game;
}

constexpr int32_t kKinds[] = {AE_KEYDOWN, AE_KEYUP,    AE_MOUSEMOVE, AE_WNDMOUSEMOVE,
                              AE_LBUTTON, AE_RBUTTON, AE_MBUTTON,   AE_WHEEL};

// What the held set must be: the fold of the sides of each modifier pair, then the rest.
class HeldModel {
 public:
  void Apply(const InputStroke& stroke) {
    uint32_t code = stroke.code;
    bool pressed = stroke.pressed;
    if (!m_fold.FoldModifierKey(code, pressed)) return;
    if (pressed && !stroke.pulse) m_held.Insert(code);
    if (!pressed) m_held.Erase(code);
  }
  const KeyCombination& Held() const { return m_held; }

 private:
  ModifierFold m_fold;
  KeyCombination m_held;
};

// Hands the event to the bindings and to the model, and checks that both hold the same.
void Feed(CheckingVokaris& game, HeldModel& model, const AppEvent& event) {
  InputStroke stroke;
  if (BindingTable::StrokeFromEvent(event, stroke)) model.Apply(stroke);
  game.OnInputEvent(event);
  if (!(game.GetBindings().HeldKeys() == model.Held())) __builtin_trap();
}

AppEvent Release(uint32_t code) {
  AppEvent event{};
  event.type = code < KEY_MOUSE_LEFT ? AE_KEYUP : AE_LBUTTON + static_cast<int32_t>(code - KEY_MOUSE_LEFT);
  if (code < KEY_MOUSE_LEFT) event.data0 = static_cast<int32_t>(code << 24);
  return event;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  CheckingVokaris& game = Game();
  static HeldModel model;
  for (std::size_t at = 0; at + 4 <= size; at += 4) {
    GameMode = (data[at] >> 3) % GS_COUNT;
    AppEvent event{};
    event.type = kKinds[data[at] & 7];
    const uint32_t value = data[at + 1];
    const uint32_t position = static_cast<uint32_t>(data[at + 2]) | static_cast<uint32_t>(data[at + 3]) << 8;
    if (event.type == AE_KEYDOWN || event.type == AE_KEYUP) {
      event.data0 = static_cast<int32_t>(value << 24);
    } else {
      const bool button = event.type >= AE_LBUTTON && event.type <= AE_MBUTTON;
      event.data0 = static_cast<int32_t>(position * 0x10001u);
      event.data1 = static_cast<int32_t>(button ? value & 1 : value * 0x10001u);
    }
    Feed(game, model, event);
  }
  // Every key and button goes up, the modifiers' sides first, so the next input starts with
  // nothing held, the folds at rest and nothing pressed.
  GameMode = GS_MENU;
  for (uint32_t side : {0x2Au, 0x36u, 0x38u, 0xB8u, 0x1Du, 0x9Du}) Feed(game, model, Release(side));
  const KeyCombination held = game.GetBindings().HeldKeys();
  for (int32_t code = held.Next(-1); code >= 0; code = held.Next(code)) {
    Feed(game, model, Release(static_cast<uint32_t>(code)));
  }
  if (!game.GetBindings().HeldKeys().Empty()) __builtin_trap();
  game.ResetImpulses();
  return 0;
}
