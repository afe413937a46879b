// A lost device and its reset: callbacks once per loss, default-pool buffers given up and
// made again, every state stack back at its start, and drawing that resumes.

#include <cstring>
#include <string>

#include "RendererFixture.h"

namespace renderer_test {
namespace {

// The callbacks take no argument and so cannot reach the fixture; they append a letter here, and
// one string comparison checks both their order and their number.
std::string g_calls;
void BeforeA() { g_calls += "a"; }
void BeforeB() { g_calls += "b"; }
void After() { g_calls += "z"; }

class RendererReset : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // The string outlives a test, so letters from an earlier one must be dropped before callbacks
    // can run again.
    g_calls.clear();
  }
  void RegisterCallbacks() {
    // BeforeA and After are registered twice on purpose: the tests expect "abz", so a repeated
    // registration must not run a callback twice.
    m_renderer->RegisterBeforeRstCallback(&BeforeA);
    m_renderer->RegisterBeforeRstCallback(&BeforeB);
    m_renderer->RegisterBeforeRstCallback(&BeforeA);
    m_renderer->RegisterAfterRstCallback(&After);
    m_renderer->RegisterAfterRstCallback(&After);
  }
  // A loss whose device resets fail twice, so that CanRender leaves the reset pending with
  // the default-pool buffers given up; the next CanRender resets.
  void LeaveAResetPending() {
    // With lostChecks at 0 the next CanRender goes straight to the reset, and that one call uses
    // up both failures. It still returns 1, so the missing log line is what shows that the reset
    // is pending. Call this before any successful reset in the test, or the line would already be
    // there.
    Control().loseDevice = 1;
    Control().lostChecks = 0;
    Control().failResets = 2;
    ASSERT_EQ(m_renderer->CanRender(), 1);
    ASSERT_FALSE(Logged("Device reset ok"));
  }
};

// The first CanRender finds the device still lost, returns 0 and runs no callback. The second
// resets and runs them in the order of registration, with After last. The third finds nothing to
// do, so the string stays "abz".
TEST_F(RendererReset, ALossRunsTheCallbacksOnceAndDrawingResumes) {
  ASSERT_TRUE(MakeDevice());
  RegisterCallbacks();
  DrawRect(0, 0, 8, 8, Argb(255, 0, 255, 0));
  Control().loseDevice = 1;
  Control().lostChecks = 1;
  EXPECT_EQ(m_renderer->CanRender(), 0);
  EXPECT_EQ(g_calls, "");
  EXPECT_EQ(m_renderer->CanRender(), 1);
  EXPECT_EQ(g_calls, "abz");
  EXPECT_TRUE(Logged("Device reset ok"));
  EXPECT_EQ(m_renderer->CanRender(), 1);
  EXPECT_EQ(g_calls, "abz");
  ClearTo(Argb(255, 0, 0, 255));
  DrawRect(0, 0, 32, 32, Argb(255, 255, 0, 0));
  EXPECT_TRUE(ColorNear(Pixel(16, 16), Argb(255, 255, 0, 0)));
}

// After the failed attempts the string is "ab": the before-callbacks have run, and After waits for
// a reset that works. The next CanRender adds just the "z", which shows that the before-callbacks
// are not repeated.
TEST_F(RendererReset, FailedResetsRepeatOnlyTheDeviceReset) {
  ASSERT_TRUE(MakeDevice());
  RegisterCallbacks();
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  Control().failResets = 2;
  EXPECT_EQ(m_renderer->CanRender(), 1);
  EXPECT_TRUE(Logged("Reset or CreateDevice error: unknown"));
  EXPECT_EQ(g_calls, "ab");
  EXPECT_EQ(m_renderer->CanRender(), 1);
  EXPECT_EQ(g_calls, "abz");
}

// The three pushes are never popped, so the reset itself must bring the stacks back. Lighting and
// the depth comparison were not pushed and are checked as well, since the device must hold their
// initial values after the reset too.
TEST_F(RendererReset, ResetStartsEveryStackAgain) {
  ASSERT_TRUE(MakeDevice());
  m_renderer->PushBlend(rend::BM_ADD);
  m_renderer->PushCull(rend::CULL_CW);
  m_renderer->PushAmbient(0x00FFFFFFu);
  DrawRect(0, 0, 1, 1, Argb(255, 0, 0, 0));
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  EXPECT_EQ(m_renderer->CanRender(), 1);
  // The states are read after another draw, so the values seen are the ones drawing works with
  // after the reset.
  DrawRect(0, 0, 1, 1, Argb(255, 0, 0, 0));
  uint32_t value = 0;
  for (auto [state, initial] : {std::pair<uint32_t, uint32_t>{d3d::RS_ALPHABLENDENABLE, 0},
                                {d3d::RS_CULLMODE, d3d::CULL_NONE},
                                {d3d::RS_AMBIENT, 0},
                                {d3d::RS_LIGHTING, 0},
                                {d3d::RS_ZFUNC, d3d::CMP_LESSEQUAL}}) {
    ASSERT_EQ(Plugin().hooks->getRenderState(m_renderer, state, &value), 1);
    EXPECT_EQ(value, initial) << "state " << state;
  }
  // 0xFFFFFFFF is also the cache's "unset" mark, so the stack's initial mask is not sent
  // after a reset: the device keeps its own default, the same four channels.
  ASSERT_EQ(Plugin().hooks->getRenderState(m_renderer, d3d::RS_COLORWRITEENABLE, &value), 1);
  EXPECT_EQ(value & 0xFu, 0xFu);
}

// The offset and the size are both checked, so a copy put back to the whole target would show.
TEST_F(RendererReset, TheViewportCopyStaysAfterAResetByCanRender) {
  ASSERT_TRUE(MakeDevice());
  ASSERT_EQ(m_renderer->SetViewport(rend::Viewport{4, 4, 16, 16, 0.0f, 1.0f}), 1);
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  EXPECT_EQ(m_renderer->CanRender(), 1);
  EXPECT_EQ(m_renderer->GetViewport().X, 4u);
  EXPECT_EQ(m_renderer->GetViewport().Width, 16u);
}

// The single failed creation must fall on the buffer made with 0x200, as the managed one is not
// made again. CanRender still returns 1, and the loss shows in the log and in the dead handle:
// locking gives null and ReferenceVb gives 0. The managed buffer goes from one reference to two.
TEST_F(RendererReset, ABufferThatCannotBeMadeAgainLosesItsHandle) {
  ASSERT_TRUE(MakeDevice());
  rend::VbHandle dynamic = m_renderer->AddVb(rend::VT_PC, 30, 0x200);
  rend::VbHandle managed = m_renderer->AddVb(rend::VT_PC, 30, 0);
  ASSERT_GE(dynamic, 0);
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  Control().failBufferCreations = 1;
  EXPECT_EQ(m_renderer->CanRender(), 1);
  EXPECT_TRUE(Logged("VBMan failed to restore 1 vbs"));
  int start = -1;
  EXPECT_EQ(m_renderer->LockVbStreaming(dynamic, 3, start, nullptr), nullptr);
  EXPECT_EQ(m_renderer->ReferenceVb(dynamic), 0);
  EXPECT_EQ(m_renderer->ReferenceVb(managed), 2);
}

TEST_F(RendererReset, DynamicBuffersKeepTheirHandlesAcrossAReset) {
  ASSERT_TRUE(MakeDevice());
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 30, 0x200);
  rend::IbHandle ib = m_renderer->AddIb(30, true);
  int start = -1;
  ASSERT_NE(m_renderer->LockVbStreaming(vb, 12, start, nullptr), nullptr);
  m_renderer->UnlockVb(vb);
  Control().loseDevice = 1;
  Control().lostChecks = 0;
  EXPECT_EQ(m_renderer->CanRender(), 1);
  // The 12 vertices streamed before the loss must not count any more: the new buffer starts at 0
  // and reports a restart. The flag starts at 0 here, so the 1 must have been written by the call.
  int restarted = 0;
  EXPECT_NE(m_renderer->LockVbStreaming(vb, 3, start, &restarted), nullptr);
  m_renderer->UnlockVb(vb);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(restarted, 1);
  EXPECT_NE(m_renderer->LockIb(ib, 0, 0, 0), nullptr);
  m_renderer->UnlockIb(ib);
  m_renderer->ReleaseVb(vb);
  m_renderer->ReleaseIb(ib);
}

TEST_F(RendererReset, BuffersReleasedWhileAResetIsPendingAreNotMadeAgain) {
  ASSERT_TRUE(MakeDevice());
  // Counted after MakeDevice, so buffers that the device setup made are part of the base value.
  const int64_t before = Control().liveBuffers;
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 30, 0x200);
  rend::IbHandle ib = m_renderer->AddIb(30, true);
  ASSERT_GE(vb, 0);
  ASSERT_GE(ib, 0);
  // ReleaseVb overwrites the handle it is given with INVALID_HANDLE, so the slot number is copied
  // here for the comparison at the end.
  const rend::VbHandle vbSlot = vb;
  // A fatal assertion inside a helper leaves just the helper; this wrapper makes the test stop as
  // well.
  ASSERT_NO_FATAL_FAILURE(LeaveAResetPending());
  EXPECT_EQ(m_renderer->ReleaseVb(vb), 0);
  EXPECT_EQ(m_renderer->ReleaseIb(ib), 0);
  EXPECT_EQ(vb, rend::INVALID_HANDLE);
  EXPECT_EQ(ib, rend::INVALID_HANDLE);
  ASSERT_EQ(m_renderer->CanRender(), 1);
  ASSERT_TRUE(Logged("Device reset ok"));
  // The count is back at its start, so the reset made neither buffer again. The next AddVb getting
  // the old slot shows that the handle was freed too.
  EXPECT_EQ(Control().liveBuffers, before);
  rend::VbHandle again = m_renderer->AddVb(rend::VT_PC, 30, 0x200);
  EXPECT_EQ(again, vbSlot);
  m_renderer->ReleaseVb(again);
}

// The reference count works while the device buffer itself is gone: up to 2, down to 1. The one
// reference left makes the reset create the buffer again under the same handle, and the last
// release brings the count to 0.
TEST_F(RendererReset, ABufferReferencedWhileAResetIsPendingLivesOn) {
  ASSERT_TRUE(MakeDevice());
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 30, 0x200);
  ASSERT_GE(vb, 0);
  ASSERT_NO_FATAL_FAILURE(LeaveAResetPending());
  EXPECT_EQ(m_renderer->ReferenceVb(vb), 2);
  EXPECT_EQ(m_renderer->ReleaseVb(vb), 1);
  ASSERT_EQ(m_renderer->CanRender(), 1);
  int start = -1;
  EXPECT_NE(m_renderer->LockVbStreaming(vb, 3, start, nullptr), nullptr);
  m_renderer->UnlockVb(vb);
  EXPECT_EQ(m_renderer->ReleaseVb(vb), 0);
}

}  // namespace
}  // namespace renderer_test
