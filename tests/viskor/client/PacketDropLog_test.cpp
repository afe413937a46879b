// A dropped server packet is written to the log, but a flood of them is not: one line per
// reason a second, the next line telling how many were left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientTest.h"
#include "PacketTestSupport.h"
#include "core/Kernel.h"
#include "core/Timer.h"
#include "support/EngineTest.h"

namespace client_tests {
namespace {

class PacketDropLog : public ClientTest {
 protected:
  PacketDropLog() : m_previousRealTime(g_Kernel->GetTimer()->m_realTime) {
    m_game.SetInGameWindows(&m_windows);
    m_short = Bytes(Record<CTroopInfoPacket>(SRV_CMD_TROOPINFO, 9));
    m_short.pop_back();
  }
  ~PacketDropLog() override {
    m_game.SetInGameWindows(nullptr);
    g_Kernel->GetTimer()->m_realTime = m_previousRealTime;
  }

  // Sends the record count times at the real time (ms) and returns the drop lines written.
  std::vector<std::string> DropLinesOf(const std::vector<uint8_t>& bytes, int count, uint32_t atMs) {
    g_Kernel->GetTimer()->m_realTime = atMs;
    testing_support::LogCapture log;
    for (int i = 0; i < count; ++i) {
      m_game.DispatchServerPacket(reinterpret_cast<const SimpleNetPacket*>(bytes.data()), bytes.size());
    }
    std::vector<std::string> lines;
    for (const std::string& message : log.Messages()) {
      if (message.find("CVokaris::DispatchServerPacket -- dropped") != std::string::npos) lines.push_back(message);
    }
    return lines;
  }

  InGameWindows m_windows;
  std::vector<uint8_t> m_short;
  uint32_t m_previousRealTime;
};

TEST_F(PacketDropLog, AFloodOfShortPacketsWritesOneLineASecondWithTheCountLeftOut) {
  const uint32_t dropped = m_game.GetDispatch().GetDropped();
  std::vector<std::string> lines = DropLinesOf(m_short, 6, 50000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("length does not match its packet type"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("more since the last line"), std::string::npos) << lines[0];

  // Another reason within the same second has a line of its own.
  lines = DropLinesOf(Bytes(Record<CSimplePacket>(CMD_TEXT_MESSAGE)), 2, 50100);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("does not carry the command's fields"), std::string::npos) << lines[0];

  EXPECT_TRUE(DropLinesOf(m_short, 3, 50999).empty()) << "a line within a second of the last";
  lines = DropLinesOf(m_short, 4, 51000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("length does not match its packet type; 8 more since the last line"), std::string::npos)
      << lines[0];
  EXPECT_EQ(m_game.GetDispatch().GetDropped(), dropped + 15) << "every drop counts, logged or not";
}

}  // namespace
}  // namespace client_tests
