// Vertex and index buffers behind handles: reference counts, reuse of records, the streaming
// ring and the guards against bad requests.

#include <cstring>

#include "RendererFixture.h"

namespace renderer_test {
namespace {

using RendererBuffers = RendererTest;

// In a ring of 100, two requests of 40 start at 0 and 40. The next 20 would end exactly at 100,
// yet reaching the end already restarts the ring at 0, and the following 30 then start at 20. The
// very first lock also reports a restart.
TEST_F(RendererBuffers, StreamingRestartsWhenARequestReachesTheEnd) {
  ASSERT_TRUE(MakeDevice());
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 100, 0x200);
  const struct {
    int count;
    int start;
    int restarted;
  } kRequests[] = {{40, 0, 1}, {40, 40, 0}, {20, 0, 1}, {30, 20, 0}};
  for (const auto& r : kRequests) {
    int start = -1, restarted = -1;
    ASSERT_NE(m_renderer->LockVbStreaming(vb, r.count, start, &restarted), nullptr) << r.count;
    m_renderer->UnlockVb(vb);
    EXPECT_EQ(start, r.start) << r.count;
    EXPECT_EQ(restarted, r.restarted) << r.count;
  }
  m_renderer->ReleaseVb(vb);
}

TEST_F(RendererBuffers, ARequestLargerThanTheRingGetsNothingAndLeavesTheRing) {
  ASSERT_TRUE(MakeDevice());
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 100, 0x200);
  int start = -1;
  ASSERT_NE(m_renderer->LockVbStreaming(vb, 30, start, nullptr), nullptr);
  m_renderer->UnlockVb(vb);
  // Set back to -1 to show that the refused request leaves the caller's start value alone.
  start = -1;
  EXPECT_EQ(m_renderer->LockVbStreaming(vb, 101, start, nullptr), nullptr);
  EXPECT_EQ(start, -1);
  EXPECT_TRUE(Logged("LockVbStreaming: 101 vertices do not fit in a buffer of 100"));
  ASSERT_NE(m_renderer->LockVbStreaming(vb, 10, start, nullptr), nullptr);
  m_renderer->UnlockVb(vb);
  // The refused request did not move the ring: the next one continues at 30, right behind the
  // first 30 vertices.
  EXPECT_EQ(start, 30);

  rend::IbHandle ib = m_renderer->AddIb(50, true);
  EXPECT_EQ(m_renderer->LockIbStreaming(ib, 51, start, nullptr), nullptr);
  EXPECT_TRUE(Logged("LockIbStreaming: 51 indices do not fit in a buffer of 50"));
  m_renderer->ReleaseVb(vb);
  m_renderer->ReleaseIb(ib);
}

TEST_F(RendererBuffers, IndexStreamingFollowsTheSameRing) {
  ASSERT_TRUE(MakeDevice());
  rend::IbHandle ib = m_renderer->AddIb(100, true);
  int start = -1, restarted = -1;
  for (int expected : {0, 60}) {
    // The counts are 60 - 0 = 60 and 60 - 30 = 30, starting at 0 and 60. That fills 90 of 100, so
    // the 20 requested after the loop pass the end and start again at 0.
    ASSERT_NE(m_renderer->LockIbStreaming(ib, 60 - expected / 2, start, &restarted), nullptr);
    m_renderer->UnlockIb(ib);
    EXPECT_EQ(start, expected);
  }
  ASSERT_NE(m_renderer->LockIbStreaming(ib, 20, start, &restarted), nullptr);
  m_renderer->UnlockIb(ib);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(restarted, 1);
  m_renderer->ReleaseIb(ib);
}

// A new buffer holds one reference. Release returns the number left and takes the handle by
// reference: it stays usable while references remain and becomes INVALID_HANDLE with the last one.
TEST_F(RendererBuffers, ReleaseFreesAtTheLastReferenceAndTheRecordIsReused) {
  ASSERT_TRUE(MakeDevice());
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PCT, 16, 0);
  ASSERT_GE(vb, 0);
  EXPECT_EQ(m_renderer->ReferenceVb(vb), 2);
  EXPECT_EQ(m_renderer->ReleaseVb(vb), 1);
  EXPECT_GE(vb, 0);
  EXPECT_NE(m_renderer->LockVb(vb, 0, 0, 0), nullptr);
  m_renderer->UnlockVb(vb);
  // Kept aside because the last release overwrites the handle itself. The next buffer must get the
  // same number although its vertex type, size and usage differ.
  const rend::VbHandle released = vb;
  EXPECT_EQ(m_renderer->ReleaseVb(vb), 0);
  EXPECT_EQ(vb, rend::INVALID_HANDLE);
  rend::VbHandle again = m_renderer->AddVb(rend::VT_PNT, 8, 0x200);
  EXPECT_EQ(again, released);
  m_renderer->ReleaseVb(again);

  rend::IbHandle ib = m_renderer->AddIb(12, false);
  EXPECT_EQ(m_renderer->ReferenceIb(ib), 2);
  EXPECT_EQ(m_renderer->ReleaseIb(ib), 1);
  EXPECT_EQ(m_renderer->ReleaseIb(ib), 0);
  EXPECT_EQ(ib, rend::INVALID_HANDLE);
}

TEST_F(RendererBuffers, BadHandlesAndRangesGetNothing) {
  ASSERT_TRUE(MakeDevice());
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 10, 0);
  for (rend::VbHandle bad : {-1, 7, 1000}) {
    EXPECT_EQ(m_renderer->LockVb(bad, 0, 0, 0), nullptr);
    EXPECT_EQ(m_renderer->ReferenceVb(bad), 0);
    // Release can write to its argument, so it gets a copy. A bad handle returns 0 just as a last
    // release does, but here the handle stays unchanged.
    rend::VbHandle copy = bad;
    EXPECT_EQ(m_renderer->ReleaseVb(copy), 0);
    EXPECT_EQ(copy, bad);
  }
  // A lock must lie within the 10 vertices: 8 + 3 = 11 is too many and a negative start is
  // refused, while 7 + 3 = 10 just fits.
  EXPECT_EQ(m_renderer->LockVb(vb, 8, 3, 0), nullptr);
  EXPECT_EQ(m_renderer->LockVb(vb, -1, 3, 0), nullptr);
  EXPECT_NE(m_renderer->LockVb(vb, 7, 3, 0), nullptr);
  m_renderer->UnlockVb(vb);
  // Creation refuses an unknown vertex type and counts of zero or below with INVALID_HANDLE, so
  // callers must check the handle.
  EXPECT_EQ(m_renderer->AddVb(rend::VertexType(16), 10, 0), rend::INVALID_HANDLE);
  EXPECT_EQ(m_renderer->AddVb(rend::VT_PC, 0, 0), rend::INVALID_HANDLE);
  EXPECT_EQ(m_renderer->AddIb(-5, false), rend::INVALID_HANDLE);
  m_renderer->ReleaseVb(vb);
}

// Releasing the last reference must also end the buffer's use as stream 0, or the draw would read
// freed vertices. The draw returns 0 instead, and drawing works again once a live buffer is filled
// and bound.
TEST_F(RendererBuffers, ABufferReleasedWhileBoundIsNotDrawnFrom) {
  ASSERT_TRUE(MakeDevice());
  rend::VbHandle vb = m_renderer->AddVb(rend::VT_PC, 3, 0);
  m_renderer->SetToStream0(vb);
  m_renderer->ReleaseVb(vb);
  EXPECT_EQ(m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, 0, 1), 0);
  rend::VbHandle next = m_renderer->AddVb(rend::VT_PC, 3, 0);
  const ColoredVertex tri[3] = {{-1, 1, 0.5f, Argb(255, 255, 0, 0)}, {1, 1, 0.5f, Argb(255, 255, 0, 0)},
                                {-1, -1, 0.5f, Argb(255, 255, 0, 0)}};
  std::memcpy(m_renderer->LockVb(next, 0, 0, 0), tri, sizeof tri);
  m_renderer->UnlockVb(next);
  m_renderer->SetToStream0(next);
  EXPECT_EQ(m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, 0, 1), 1);
  m_renderer->ReleaseVb(next);
}

}  // namespace
}  // namespace renderer_test
