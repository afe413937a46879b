#pragma once
// Helpers of the window tests: an application (and so a window station) with no devices,
// whose event ring is pumped by hand, and a window that writes every call it receives into a
// shared journal.

#include <functional>
#include <string>
#include <vector>

#include "core/AppEvent.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/ModalWnd.h"
#include "engine/ui/Wnd.h"
#include "support/PumpedApplication.h"

namespace ui_test {

using Journal = std::vector<std::string>;

// Records the user events it handles besides the pump's end.
class UiTestApp final : public testing_support::PumpedApplication {
 public:
  int OnTestEvent(const AppEvent& event) override {
    m_userEvents.push_back(event);
    if (m_onUserEvent) m_onUserEvent(event);
    return 1;
  }

  int Mouse(int32_t type, int x, int y, int32_t data1 = 0) {
    const auto word = static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
    return HandleEvent(AppEvent{0.0, type, word, data1, 0, 0, 0});
  }
  int Click(int x, int y) {
    Mouse(AE_LBUTTON, x, y, 1);
    return Mouse(AE_LBUTTON, x, y, 0);
  }
  int Key(int32_t type, uint16_t code, uint8_t scanCode = 0) {
    return HandleEvent(AppEvent{0.0, type, static_cast<int32_t>(code | (static_cast<uint32_t>(scanCode) << 24)), 0, 0, 0, 0});
  }
  int KeyPress(uint16_t code) {
    Key(AE_KEYDOWN, code);
    return Key(AE_KEYUP, code);
  }
  std::vector<int32_t> UserTypes() const {
    std::vector<int32_t> types;
    for (const AppEvent& event : m_userEvents) types.push_back(event.type);
    return types;
  }

  std::vector<AppEvent> m_userEvents;
  std::function<void(const AppEvent&)> m_onUserEvent;
};

std::string Point(const CVector2& p);

// A window that journals its calls as "name.Call(args)".
class ProbeWnd : public Wnd {
 public:
  ProbeWnd(Journal* journal, const char* name, const CRect& rect, uint32_t style = WND_VISIBLE);

  int OnMouseEnter() override;
  int OnMouseLeave() override;
  int OnMouseMove(const CVector2& point, const CVector2& motion) override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnRButton(int pressed, const CVector2& point) override;
  int OnMouseWheel(int steps, const CVector2& point) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int OnSetFocus() override;
  int OnKillFocus() override;
  int OnActivate(bool active) override;
  int OnCommand(Wnd* sender, int32_t id, int32_t param) override;
  uint32_t Draw(const DrawContext& ctx) override;

  // OnKey's result for a press of this code; other keys give 0.
  uint16_t m_takesKey = 0;

 private:
  void Note(const std::string& text);
  Journal* m_journal;
};

// A dialog that journals its modal life; OnCloseModal answers m_allowClose.
class ProbeDialog : public ModalWnd {
 public:
  ProbeDialog(Journal* journal, const char* name, const CRect& rect);
  int OnInitModal() override;
  int OnCloseModal() override;
  int OnLButton(int pressed, const CVector2& point) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  std::function<void()> m_onInit;
  int m_allowClose = 1;

 private:
  Journal* m_journal;
};

// The entries of the journal that start with prefix.
Journal Filter(const Journal& journal, const std::string& prefix);

}  // namespace ui_test
