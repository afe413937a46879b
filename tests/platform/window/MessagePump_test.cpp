/*
 * Runs the message pump under SDL's offscreen driver and checks which messages reach a window
 * procedure and which SDL events end up in the input device instead. The fixture gives each test a
 * fresh window whose procedure logs into a file-wide list, and Drain moves whatever is waiting
 * through that procedure. Creating the window already queues an activation, so tests that count
 * messages drain first and, where they read the list, clear it afterwards. The queue and the input
 * device outlive a test, so each test has to leave them as it found them.
 */
#include "platform/window/MessagePump.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/input/InputDevice.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"
#include "platform/window/WindowGeometry.h"

namespace {

struct Received {
  wnd::Window* window;
  uint32_t type;
  int64_t wParam;
};

// File-wide because the window procedure is a plain function with no access to the fixture; SetUp
// empties it for each test.
std::vector<Received> g_received;

// Records every message and leaves the rest to the default handling, as a window does.
int64_t RecordingProc(wnd::Window& window, const wnd::Message& message) {
  // Recorded before the default handling, which can send further messages itself: a close is
  // listed ahead of the destroy it causes.
  g_received.push_back(Received{&window, message.type, message.wParam});
  return wnd::DefWindowProc(window, message);
}

// The tests run with the offscreen driver: no display, no window manager.
class MessagePumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wnd::VideoSystem::Start());
    m_window.reset(wnd::Window::Create("pump test", 320, 200, false));
    ASSERT_TRUE(m_window);
    wnd::AttachWindow(*m_window, RecordingProc);
    g_received.clear();
  }

  void TearDown() override {
    // The window is null when SetUp stopped early, since TearDown runs even then.
    if (m_window) wnd::DetachWindow(*m_window);
    wnd::Message message;
    // Takes out leftovers without dispatching them, so the next test does not start with this
    // one's messages.
    while (wnd::PeekMessage(message)) {
    }
  }

  // Every message waiting now, each dispatched unless it is the quit.
  std::vector<wnd::Message> Drain() {
    std::vector<wnd::Message> messages;
    wnd::Message message;
    while (wnd::PeekMessage(message)) {
      messages.push_back(message);
      // The quit message carries window 0, so there is no procedure to give it to.
      if (message.type != wnd::MSG_QUIT) wnd::DispatchMessage(message);
    }
    return messages;
  }

  uint32_t Id() const { return wnd::WindowId(*m_window); }

  std::unique_ptr<wnd::Window> m_window;
};

TEST_F(MessagePumpTest, HeadlessShownWindowGetsTheFocus) {
  ASSERT_FALSE(wnd::HasWindowManager());
  Drain();
  ASSERT_FALSE(g_received.empty());
  // The activation waited in the queue from the window's creation; it was not delivered before
  // Drain dispatched it.
  EXPECT_EQ(g_received.front().type, wnd::MSG_ACTIVATEAPP);
  EXPECT_EQ(g_received.front().wParam, 1);
  EXPECT_EQ(plat::InputDevice::Global().Window(), m_window.get());
  EXPECT_TRUE(plat::InputDevice::Global().Acquire());
  plat::InputDevice::Global().Unacquire();
}

TEST_F(MessagePumpTest, PostedMessagesComeFirstAndInOrder) {
  Drain();
  wnd::PostMessage(wnd::Message{Id(), wnd::MSG_ACTIVATEAPP, 0});
  // The exit code 3 comes back as the message's wParam.
  wnd::PostQuitMessage(3);
  wnd::Message message;
  ASSERT_TRUE(wnd::PeekMessage(message));
  EXPECT_EQ(message.type, wnd::MSG_ACTIVATEAPP);
  ASSERT_TRUE(wnd::PeekMessage(message));
  EXPECT_EQ(message.type, wnd::MSG_QUIT);
  EXPECT_EQ(message.window, 0u);
  EXPECT_EQ(message.wParam, 3);
  EXPECT_FALSE(wnd::PeekMessage(message));
}

TEST_F(MessagePumpTest, QuitRequestClosesTheWindowWhichIsThenGone) {
  Drain();
  g_received.clear();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // value on error.
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  Drain();
  ASSERT_EQ(g_received.size(), 2u);
  EXPECT_EQ(g_received[0].type, wnd::MSG_CLOSE);
  EXPECT_EQ(g_received[1].type, wnd::MSG_DESTROY);
  EXPECT_EQ(g_received[1].window, m_window.get());
  // Destroying hides the native window, while the Window object stays owned by the fixture; its
  // handle and id can therefore still be asked for here.
  EXPECT_EQ(SDL_GetWindowFlags(static_cast<SDL_Window*>(m_window->Native())) & SDL_WINDOW_SHOWN, 0u);
  EXPECT_EQ(plat::InputDevice::Global().Window(), nullptr);

  // A message that waited for the destroyed window is dropped.
  g_received.clear();
  EXPECT_EQ(wnd::DispatchMessage(wnd::Message{Id(), wnd::MSG_CLOSE, 0}), 0);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(MessagePumpTest, KeysAndMouseOfTheInputWindowFeedTheInputDevice) {
  Drain();
  g_received.clear();
  plat::InputDevice& device = plat::InputDevice::Global();
  ASSERT_TRUE(device.Acquire());
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = Id();
  key.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.windowID = Id();
  button.button.button = SDL_BUTTON_RIGHT;
  // Copied from the first key event, so only the window id and the scancode differ.
  SDL_Event otherWindow = key;
  otherWindow.key.windowID = Id() + 1000;
  otherWindow.key.keysym.scancode = SDL_SCANCODE_B;
  SDL_PushEvent(&key);
  SDL_PushEvent(&button);
  SDL_PushEvent(&otherWindow);
  // Draining is what makes the pump take the SDL events; none of the three comes out as a message.
  EXPECT_TRUE(Drain().empty());

  uint8_t keys[plat::kInputKeyCount] = {};
  ASSERT_TRUE(device.ReadKeyboard(keys));
  EXPECT_EQ(keys[0x1E], 0x80);  // A
  EXPECT_EQ(keys[0x30], 0x00);  // B belonged to another window
  plat::MouseReading mouse;
  ASSERT_TRUE(device.ReadMouse(mouse));
  // The right button is bit 1, and no other button is down.
  EXPECT_EQ(mouse.buttons, 0x02);
  device.Unacquire();
}

TEST_F(MessagePumpTest, ClientRectangleIsTheDrawableSize) {
  const wnd::WindowRect client = wnd::GetClientRect(*m_window);
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 200);
}

TEST(DesktopTest, HeadlessRunShowsNoMessageBox) {
  // Without the fixture this test must start the video system itself, and Start has to succeed
  // again if an earlier test already ran it.
  ASSERT_TRUE(wnd::VideoSystem::Start());
  EXPECT_FALSE(wnd::HasWindowManager());
  // Would wait for a click if it showed anything.
  EXPECT_FALSE(wnd::ShowErrorBox("error", "cannot initialize 3d"));
}

}  // namespace
