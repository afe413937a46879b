// The players' commands as the game server routes them: the input is cut into records as a
// peer's stream is, each record goes into the local view's command queue, and the server takes
// them in one frame and ticks. Whatever the records hold, the queue is empty afterwards and
// the player object received only command records. The game runs on from run to run.

#include <cstddef>
#include <cstdint>

#include "CommandFuzz.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/support/StubServerEngine.h"
#include "core/Kernel.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

// The player class of a later library, as far as the routing sees it.
class GPlayer : public GObj {
  RT_DECLARE_CLASS(GPlayer)

 public:
  void HandleClientCommand(const CClientPacket& packet) override {
    if (packet.hdr.PackType != PACKET_CLIENT) __builtin_trap();
  }
};

struct Game {
  Game() {
    Engine.Level.LevelSize = 4;
    Engine.Level.PassMapSize = 2;
    GameServer::RegisterGameClasses();
    g_Kernel->RegisterClass(GPlayer::GetClassRecord());
    Server.Init();
    auto* player = new GPlayer();
    player->AddRef();
    player->m_Name = "Player1";
    Server.GetContainer()->Add(player, -1);
    Server.LoadLevel(SmartNetManager::MODE_LOCAL, CStr());
    for (int32_t id : {1, 2, 5}) Server.AddPlayerId(id);
  }

  StubServerEngine Engine;
  uint32_t Now = 0;
  GameServer Server{[this] { return Now; }};
};

}  // namespace

RT_IMPLEMENT_CLASS(GPlayer, GObj, nullptr)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  static Game game;
  RunCommandFrame(game.Server, game.Now, data, size);
  return 0;
}
