/*
 * Drives the menus through the harness's event ring, as a player's input would. Input helpers post
 * mouse and key events, and test steps wait in a queue until a marker event has gone round the
 * ring often enough. OnUserEvent receives the markers and runs one step at a time; it also passes
 * the player events to the profile menu. Message boxes end in RecordBox, whose record and queued
 * answers are shared by the whole process, so the fixture clears both when it is built.
 */
#include "MenuTestApp.h"

#include <algorithm>
#include <filesystem>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/ui/WndStation.h"

namespace menu_tests {
namespace {

// A step's marker goes round the ring this many times before the step runs, so that the
// commands and user events its input posted come first.
constexpr int32_t kMarkerRounds = 8;
constexpr int32_t kStepMarker = AE_USER + 0x7000;

std::vector<Box>& Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}

std::deque<int>& Answers() {
  static std::deque<int> answers;
  return answers;
}

// Packs y into the high half and x into the low half, fractions cut off: (500, 300) gives 300 *
// 65536 + 500 = 19661300. Neither coordinate may be negative.
int32_t MouseWord(float x, float y) {
  return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

}  // namespace

std::vector<Box> TakeBoxes() {
  std::vector<Box> boxes;
  boxes.swap(Boxes());
  return boxes;
}

void AnswerBoxes(std::deque<int> answers) { Answers() = std::move(answers); }

int RecordBox(const CStrW& caption, const CStrW& text, int32_t style) {
  Boxes().push_back({caption.c_str(), text.c_str(), style});
  if (Answers().empty()) return 1;
  const int answer = Answers().front();
  Answers().pop_front();
  return answer;
}

MenuTest::MenuTest() {
  testing_support::AppHarnessOptions options;
  options.dataParts = {"if", "cursors"};
  m_app = std::make_unique<testing_support::AppHarness>(options);
  std::filesystem::create_directories(std::filesystem::path(m_app->Root()) / "data" / "profiles");
  g_Kernel->GetEngineCfg().m_profile.SetValue("");
  m_menu = std::make_unique<GameMenu>();
  m_menu->SetStartDir(m_app->Root());
  m_menu->SetProfile(&m_profile);
  m_profiles = std::make_unique<ProfileMenu>(*m_menu, m_profile, m_app->Root(), nullptr, &RecordBox);
  m_app->onUserEvent = [this](const AppEvent& event) { return OnUserEvent(event); };
  TakeBoxes();
  AnswerBoxes({});
}

// The callback captures this, so it goes first; the profile menu was given the menu by reference
// and goes before it.
MenuTest::~MenuTest() {
  m_app->onUserEvent = nullptr;
  m_profiles.reset();
  m_menu.reset();
  g_Kernel->GetEngineCfg().m_profile.SetValue("");
  m_app.reset();
}

int MenuTest::OnUserEvent(const AppEvent& event) {
  // A marker posted with 8 comes back with 7, 6 and so on, and its step runs on the ninth arrival,
  // with 0.
  if (event.type == kStepMarker) {
    if (event.data0 > 0) {
      m_app->PostEvent(kStepMarker, event.data0 - 1, 0, 0, 0);
      return 1;
    }
    // The flag is cleared and the step taken off the queue before it runs, because a step may open
    // a modal loop that only a later step closes; that later step needs a marker of its own.
    m_markerPosted = false;
    if (m_steps.empty()) return 1;
    std::function<void()> step = std::move(m_steps.front());
    m_steps.pop_front();
    step();
    if (!m_steps.empty()) PostMarker();
    return 1;
  }
  if (event.type == UM_CREATE_PLAYER || event.type == UM_SELECT_PLAYER || event.type == UM_DELETE_PLAYER) {
    if (m_beforePlayerEvent) m_beforePlayerEvent(event.type);
    return m_profiles->HandleUserEvent(event.type) ? 1 : 0;
  }
  return 0;
}

void MenuTest::PostMarker() {
  if (m_markerPosted) return;
  m_markerPosted = true;
  m_app->PostEvent(kStepMarker, kMarkerRounds, 0, 0, 0);
}

void MenuTest::Then(std::function<void()> step) {
  m_steps.push_back(std::move(step));
  PostMarker();
}

void MenuTest::Now(std::function<void()> step) {
  m_steps.push_front(std::move(step));
  PostMarker();
}

void MenuTest::Click(float x, float y) {
  m_app->PostEvent(AE_MOUSEMOVE, MouseWord(x, y), 0, 0, 0);
  m_app->PostEvent(AE_LBUTTON, MouseWord(x, y), 1, 0, 0);
  m_app->PostEvent(AE_LBUTTON, MouseWord(x, y), 0, 0, 0);
}

namespace {

// Click is protected, so the members pass it in as a pointer. A null child fails the test here and
// posts no input.
void ClickCentre(MenuTest& test, const Wnd* child, void (MenuTest::*click)(float, float)) {
  ASSERT_NE(child, nullptr);
  const CRect rect = child->RectToScreen(child->m_rect.AtOrigin());
  (test.*click)(rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f);
}

}  // namespace

void MenuTest::ClickChild(const Wnd& parent, const CStrW& caption) {
  const Wnd* found = nullptr;
  for (const Wnd* child = parent.GetFirstChildWnd(); child && !found; child = child->GetNextWnd()) {
    if (child->GetCaption() == caption) found = child;
  }
  ClickCentre(*this, found, &MenuTest::Click);
}

void MenuTest::ClickNamed(const Wnd& parent, const char* name) {
  ClickCentre(*this, parent.FindChildByName(CStr(name)), &MenuTest::Click);
}

void MenuTest::Key(uint16_t code) {
  m_app->PostEvent(AE_KEYDOWN, code, 0, 0, 0);
  m_app->PostEvent(AE_KEYUP, code, 0, 0, 0);
}

// Going through unsigned char keeps a byte such as 0xE4 at key code 0x00E4 instead of
// sign-extending it to 0xFFE4.
void MenuTest::Type(const std::string& text) {
  for (unsigned char c : text) Key(c);
}

int MenuTest::RunMenu() { return m_app->DoModal(m_menu.get()); }

std::vector<std::u16string> MenuTest::Captions() const {
  std::vector<std::u16string> captions;
  std::vector<const Wnd*> controls;
  for (const Wnd* child = m_menu->GetFirstChildWnd(); child; child = child->GetNextWnd()) controls.push_back(child);
  // std::sort is not stable, so controls at the same height come in no fixed order.
  std::sort(controls.begin(), controls.end(), [](const Wnd* a, const Wnd* b) { return a->m_rect.y < b->m_rect.y; });
  for (const Wnd* control : controls) captions.emplace_back(control->GetCaption().c_str());
  return captions;
}

}  // namespace menu_tests
