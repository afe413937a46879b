#pragma once
// The game menu's tests: the application started headless on the real renderer with the
// sample interface data, the player's events handed to the profile menu, input posted to the
// event ring in steps, and the message boxes written down with the answers a test gives.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Server/player/GProfile.h"
#include "support/AppHarness.h"
#include "viskor/menus/GameMenu.h"
#include "viskor/menus/ProfileMenu.h"

namespace menu_tests {

struct Box {
  std::u16string caption;
  std::u16string text;
  int32_t style = 0;
};

// The boxes shown since the last call; each answered from the queue, 1 when it is empty.
std::vector<Box> TakeBoxes();
void AnswerBoxes(std::deque<int> answers);
int RecordBox(const CStrW& caption, const CStrW& text, int32_t style);

class MenuTest : public ::testing::Test {
 protected:
  MenuTest();
  ~MenuTest() override;

  // Runs after the input posted so far has been handled, the commands and events it caused
  // too, and after the steps before it. Now: before the other steps waiting (for a step of a
  // dialog that a step's input opens).
  void Then(std::function<void()> step);
  void Now(std::function<void()> step);
  // Input, screen pixels of the 1024 by 768 harness.
  void Click(float x, float y);
  void ClickChild(const Wnd& parent, const CStrW& caption);
  void ClickNamed(const Wnd& parent, const char* name);
  void Key(uint16_t code);
  void Type(const std::string& text);
  // The menu run modally from the page it is at; its result.
  int RunMenu();
  // The captions of the menu's controls, top to bottom.
  std::vector<std::u16string> Captions() const;
  // The station's top modal window as T, or null.
  template <typename T>
  T* TopModal() const {
    return dynamic_cast<T*>(m_app->GetTopModal());
  }
  const std::string& Root() const { return m_app->Root(); }

  std::unique_ptr<testing_support::AppHarness> m_app;
  std::unique_ptr<GameMenu> m_menu;
  GProfile m_profile;
  std::unique_ptr<ProfileMenu> m_profiles;
  // Called before the profile menu handles a player event (to post the dialog's input).
  std::function<void(int32_t)> m_beforePlayerEvent;

 private:
  int OnUserEvent(const AppEvent& event);

  void PostMarker();

  std::deque<std::function<void()>> m_steps;
  bool m_markerPosted = false;
};

}  // namespace menu_tests
