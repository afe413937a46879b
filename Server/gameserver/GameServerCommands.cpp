// The players' commands and the server's words to the peers as a whole: the routing of the
// command packets to the players' objects, chat relay, pause, debug keys, quitting, a
// player's death, the start of the game, message boxes and the end of the game.
//
// A command is outside input even from the local view: its record is checked against the
// command table before any field is read, and the server's debug keys count only in a local
// game with debugMode on or in a network game with netDebug on, for every peer alike.
#include <cstring>
#include <string>

#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameServer.h"
#include "Server/gameserver/HostMessageBox.h"
#include "Server/gameserver/PlayerServices.h"
#include "Server/net/NetPeer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/ChatText.h"
#include "Server/net/packets/PacketReader.h"
#include "core/EngineCfg.h"
#include "core/Hooks.h"
#include "core/Log.h"

namespace {

// Property 19 of a player: its current experience.
constexpr int32_t kPropCurExp = 19;

enum ServerDebugKey : int32_t {
  KEY_RESUME = 1,
  KEY_USE_AVERAGE = 2,
  KEY_TOWN_REPORTS = 5,
  KEY_AI_DUMP = 6,
  KEY_NEXT_PLAYER = 7,
  KEY_PAUSE = 9,
};

// The first argument of a command record; the command table lets the commands read here
// travel only in PACKET_CLIENT, which the caller has checked.
int32_t FirstArgument(const SimpleNetPacket& packet) {
  const auto* client = PacketAs<CClientPacket>(&packet, static_cast<std::size_t>(GetPacketSize(&packet)));
  return client ? client->Param1 : 0;
}

// A chat line goes to every other player. A remote player's goes under the name the host
// knows it by, coloured as the chat window colours names, as words only; the host's own
// player's as it is. The host does not know the view's code page: a line is cut by bytes.
void RelayChat(SmartNetManager& net, const SimpleNetPacket& packet, int32_t sender) {
  const auto* text = PacketAs<CTextPacket>(&packet, sizeof(CTextPacket));
  if (sender == 0 || !text) {
    net.Send(-1, &packet, sender);
    return;
  }
  const std::string prefix = "@fffed11b" + chat_text::StripMarkup(net.GetPeerName(sender)) + "@ffffffff: ";
  CTextPacket relayed;
  relayed.hdr = text->hdr;
  chat_text::WriteField(relayed.Text1, chat_text::Relayed(PacketTextView(text->Text1), prefix), plat::CodePageInfo());
  net.Send(-1, &relayed.hdr, sender);
}

}  // namespace

void GameServer::ProcessClientCommands() {
  SmartNetManager* net = GetNetManager();
  if (!net) return;
  if (net->GetMode() == SmartNetManager::MODE_CLIENT) {
    net->FlushOutgoing();
    return;
  }
  // The net manager hands out a bounded number of a peer's records per frame.
  int32_t sender = -1;
  while (SimpleNetPacket* packet = net->ReceiveCommand(sender)) {
    HandleCommand(*net, *packet, sender);
    VOK_FREE(packet);
  }
}

void GameServer::HandleCommand(SmartNetManager& net, const SimpleNetPacket& packet, int32_t sender) {
  const int size = GetPacketSize(&packet);
  if (const char* why = CheckPeerPacket(&packet, static_cast<std::size_t>(size), NetDirection::ToHost)) {
    VOK_LOGF(LOG_INFO, "Dropped a command of peer %d: %s (Command=%i PackType=%i)", sender, why, packet.Command,
             packet.PackType);
    return;
  }
  switch (packet.Command) {
    case CMD_TEXT_MESSAGE: RelayChat(net, packet, sender); break;
    case CNT_CMD_SERVERDEBUGKEY:
      // A refused key reaches nobody, the player's own debug keys included.
      if (!AcceptsDebugKeys(sender)) return;
      RunDebugKey(FirstArgument(packet), sender);
      break;
    case CNT_CMD_PAUSE: m_Paused = FirstArgument(packet) != 0; break;
    case CNT_CMD_QUITGAME:
      if (net.GetMode() == SmartNetManager::MODE_HOST) PeerQuits(net, sender);
      break;
    case CMD_PLAYER_DIED:
      if (const auto found = m_PeerToPlayer.find(sender); found != m_PeerToPlayer.end()) OnPlayerDead(found->second);
      break;
    default: break;
  }
  // Only command records carry orders for a player; the others have had their turn above.
  GObj* player = SenderPlayer(sender);
  const auto* command = PacketAs<CClientPacket>(&packet, static_cast<std::size_t>(size));
  if (player && command) player->HandleClientCommand(*command);
}

GObj* GameServer::SenderPlayer(int32_t sender) const {
  const auto found = m_PeerToPlayer.find(sender);
  if (found == m_PeerToPlayer.end() || !m_Container) return nullptr;
  return m_Container->GetEntityByObjID(static_cast<uint32_t>(found->second));
}

bool GameServer::AcceptsDebugKeys(int32_t sender) {
  const SmartNetManager* net = GetNetManager();
  const bool network = net && net->GetMode() != SmartNetManager::MODE_LOCAL;
  if (network ? ConfigInt(&EngineCfg::m_netDebug) > 0 : ConfigInt(&EngineCfg::m_debugMode) != 0) return true;
  if (m_DebugKeysRefused.insert(sender).second) {
    VOK_LOGF(LOG_INFO, "Warning: GameServer: the server debug keys of peer %d are ignored (%s is off)", sender,
             network ? "netDebug" : "debugMode");
  }
  return false;
}

void GameServer::RunDebugKey(int32_t key, int32_t sender) {
  switch (key) {
    case KEY_RESUME: m_Paused = false; break;
    case KEY_USE_AVERAGE: m_UseAverage = !m_UseAverage; break;
    case KEY_TOWN_REPORTS:
      if (!m_Container) break;
      for (GObj* object : std::vector<GObj*>(m_Container->GetObjects())) {
        if (IsExactClass(object, "GTown")) object->LogDebugInfo();
      }
      break;
    case KEY_AI_DUMP:
      if (const AIServices* ai = GetAIServices()) ai->Dump();
      break;
    case KEY_NEXT_PLAYER: SwitchDebugPlayer(sender); break;
    case KEY_PAUSE: m_Paused = !m_Paused; break;
    default: break;
  }
}

void GameServer::SwitchDebugPlayer(int32_t sender) {
  GObj* player = SenderPlayer(sender);
  if (!IsExactClass(player, "GPlayer") || m_PlayerIds.empty()) return;
  const auto count = static_cast<int32_t>(m_PlayerIds.size());
  // The index may come from a longer list of an earlier level.
  m_DebugPlayerIndex = ((m_DebugPlayerIndex + 1) % count + count) % count;
  const int32_t playerId = m_PlayerIds[static_cast<std::size_t>(m_DebugPlayerIndex)];
  if (PlayerServices* players = GetPlayerServices()) players->SetModelPlayerId(*player, playerId);
  player->SetBelong(playerId);
}

void GameServer::PeerQuits(SmartNetManager& net, int32_t sender) {
  if (net.GetPeerCount() > 0 && net.GetPeer(0).id == sender) {
    SendQuitGame();
  } else {
    CTextPacket left;
    left.hdr.ObjID = -1;
    left.hdr.Command = CNT_CMD_QUITGAME;
    const char* name = net.GetPeerName(sender);
    WritePacketText(left.Text1, name ? name : "");
    net.Send(-1, &left.hdr, sender);
  }
  net.RemovePeerById(sender, false);
  if (net.GetPeerCount() > 1) return;
  CSimplePacket over;
  over.hdr.ObjID = -1;
  over.hdr.Command = SRV_CMD_QUITGAME;
  net.Send(-1, &over.hdr, -1);
}

void GameServer::StartGame() {
  SmartNetManager* net = GetNetManager();
  if (net) {
    CServerPacket start;
    start.hdr.ObjID = -1;
    start.hdr.Command = SRV_CMD_STARTGAME;
    net->Send(-1, &start.hdr, -1);
  }
  m_Started = true;
  if (net) {
    for (int i = 0; i < net->GetPeerCount(); ++i) {
      NetPeer& peer = net->GetPeer(i);
      if (peer.state != PEER_BROKEN) peer.state = PEER_READY;
    }
  }
  for (const auto& [peerId, objId] : m_PeerToPlayer) {
    GObj* player = m_Container ? m_Container->GetEntityByObjID(static_cast<uint32_t>(objId)) : nullptr;
    if (player) player->SendState();
  }
}

void GameServer::SendQuitGame() {
  SmartNetManager* net = GetNetManager();
  if (!net || (net->GetMode() != SmartNetManager::MODE_HOST && net->GetMode() != SmartNetManager::MODE_CLIENT)) return;
  CSimplePacket over;
  over.hdr.ObjID = -1;
  over.hdr.Command = SRV_CMD_QUITGAME;
  net->Send(-1, &over.hdr, -1);
}

void GameServer::SendMessageBox9920(int32_t peerId) { SendHostMessageBox(peerId, kHostWaitBox); }

void GameServer::SendMessageBox9921(int32_t peerId) { SendHostMessageBox(peerId, kHostLeaveBox); }

void GameServer::OnPlayerDead(int32_t objId) {
  if (!m_Container) return;
  const int32_t deadModel = m_Container->m_Models.GetModelNum("DeadPlayer");
  if (deadModel == -1) return;
  GObj* player = m_Container->GetEntityByObjID(static_cast<uint32_t>(objId));
  if (!player) return;
  player->SetPropertyById(PROP_MODEL_NUM, GAIParam(deadModel));
  player->SetPropertyById(kPropCurExp, GAIParam(0));
  player->SetBelong(GObj::kNoPlayer);
  StripDeadPlayer(*player);
  player->m_Flags |= GOBJ_CREATE_PENDING;
  CServerPacket gone;
  gone.hdr.ObjID = -1;
  player->FillServerPacket(gone);
  player->m_Flags |= GOBJ_DESTROYED;
  gone.hdr.Command = SRV_CMD_DESTROYUNIT;
  gone.NetClass = CLASS_GPLAYER;
  PlayerServices* players = GetPlayerServices();
  const int32_t peerId = players ? players->GetPeerId(*player) : -1;
  if (SmartNetManager* net = GetNetManager()) net->Send(-1, &gone.hdr, peerId);
}

// A child that will not leave ends the loop: it would otherwise stay first for ever.
void GameServer::StripDeadPlayer(GObj& player) {
  PlayerServices* players = GetPlayerServices();
  if (!players) return;
  GObj* last = nullptr;
  for (GObj* army = players->GetFirstArmy(player); army && army != last; army = players->GetFirstArmy(player)) {
    if (!player.RemoveChild(army)) break;
    last = army;
  }
  last = nullptr;
  for (GObj* spell = players->GetFirstSpell(player); spell && spell != last; spell = players->GetFirstSpell(player)) {
    players->EndSpellEffect(*spell);
    if (!player.RemoveChild(spell)) break;
    last = spell;
  }
}
