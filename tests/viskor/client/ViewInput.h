#pragma once
// Input for the game view as the station hands it on: mouse and key events through the
// application object's bindings; and the commands the view posted, copied out of the
// transport's client-to-server queue.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Server/net/PacketQueue.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "core/AppEvent.h"
#include "viskor/client/CVokaris.h"

namespace client_tests {

// A command as the view posted it, copied out of its packed record.
struct SentCommand {
  int32_t ObjID = -1;
  uint8_t Command = 0;
  int32_t Param1 = 0, Param2 = 0, Param3 = 0;
  float Point[3] = {};
  float Vector[3] = {};

  static SentCommand From(const CClientPacket& packet) {
    SentCommand c;
    c.ObjID = packet.hdr.ObjID;
    c.Command = packet.hdr.Command;
    c.Param1 = packet.Param1;
    c.Param2 = packet.Param2;
    c.Param3 = packet.Param3;
    for (int i = 0; i < 3; ++i) {
      c.Point[i] = packet.Point[i];
      c.Vector[i] = packet.Vector[i];
    }
    return c;
  }
};

// The client commands waiting in the queue, in their order; they stay queued.
inline std::vector<SentCommand> ReadCommands(const PacketQueue& queue) {
  std::vector<SentCommand> sent;
  for (std::size_t i = 0; i < queue.Size(); ++i) {
    const SimpleNetPacket* packet = queue.At(i);
    if (packet->PackType == PACKET_CLIENT) sent.push_back(SentCommand::From(*reinterpret_cast<const CClientPacket*>(packet)));
  }
  return sent;
}

class ViewInput {
 protected:
  explicit ViewInput(CVokaris& game) : m_target(game) {}

  void Input(int32_t type, int32_t x, int32_t y, int32_t data1 = 0) {
    AppEvent event{};
    event.type = type;
    event.data0 = (y << 16) | (x & 0xFFFF);
    event.data1 = data1;
    m_target.OnInputEvent(event);
  }
  void MoveTo(int32_t x, int32_t y) { Input(AE_MOUSEMOVE, x, y); }
  void Left(int32_t x, int32_t y, bool down) { Input(AE_LBUTTON, x, y, down ? 1 : 0); }
  void Right(int32_t x, int32_t y, bool down) { Input(AE_RBUTTON, x, y, down ? 1 : 0); }
  void Click(int32_t x, int32_t y) {
    Left(x, y, true);
    Left(x, y, false);
  }
  void RightClick(int32_t x, int32_t y) {
    Right(x, y, true);
    Right(x, y, false);
  }
  void Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Left(x0, y0, true);
    MoveTo(x1, y1);
    Left(x1, y1, false);
  }
  void Key(uint32_t scanCode, bool down) {
    AppEvent event{};
    event.type = down ? AE_KEYDOWN : AE_KEYUP;
    event.data0 = static_cast<int32_t>(scanCode << 24);
    m_target.OnInputEvent(event);
  }

 private:
  CVokaris& m_target;
};

}  // namespace client_tests
