/*
 * Turns each server record into calls on the game. Dispatch checks length and numbers, then gives
 * Handle an aligned copy. Handle sorts by command: table updates go to HandleMirror, quest
 * commands to HandleQuest and the rest to HandleGame, whose default case passes the record to the
 * scene. Handlers get at their fields mostly through As and ReadField, which refuse an unsuitable
 * record by way of Drop. Between packets the object itself keeps only the refusal log and the drop
 * count; the game's state lives in CVokaris, its mirrors and windows, and in globals such as
 * GameMode.
 */
#include "viskor/client/PacketDispatch.h"

#include <cmath>
#include <cstring>

#include "Server/net/packets/PacketReader.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "engine/app/Codepage.h"
#include "engine/scene/vokLevel.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/client/PlayerSound.h"

namespace {

// Offsets count from the start of the record, header included. The message id is four bytes at
// offset 6, which is not a multiple of four, so ReadField copies it out with memcpy.
constexpr std::size_t kMessageIdOffset = 6;
constexpr std::size_t kSoundIdOffset = 28;
constexpr std::size_t kStateBitsOffset = offsetof(CServerPacket, PosState);
constexpr uint8_t kSelectedBit = 0x01;
constexpr int32_t kModeGame = 3;
constexpr int32_t kModeFollow = 4;
constexpr int32_t kNetClient = 2;
constexpr char kNoWeather[] = "none";

// A missing kernel or configuration counts as switched off.
bool ConfigOn(const CVar EngineCfg::*value) {
  return g_Kernel && g_Kernel->m_engineCfg && (g_Kernel->GetEngineCfg().*value).GetInt() != 0;
}

bool SoundOn() { return ConfigOn(&EngineCfg::m_sndEnable); }
bool MusicOn() { return ConfigOn(&EngineCfg::m_musEnable); }

uint32_t NowMs() {
  Timer* timer = g_Kernel ? g_Kernel->GetTimer() : nullptr;
  return timer ? timer->m_realTime : 0;
}

// Packet text arrives as plain bytes and is read in this client's codepage.
CStrW Wide(const char (&field)[NET_TEXT_SIZE]) {
  CStrW wide;
  wide.FromCStr(FieldText(field), GetEngineCodepage());
  return wide;
}

// OnModeAction takes a point, and a mode change ordered by the server has none to give.
const int32_t kNoPoint[2] = {0, 0};

}  // namespace

// Every refusal is counted, but a line is written only when m_refusals says one is due for this
// reason. The reason is what the lines are limited by, so callers pass a fixed text without
// numbers in it. The constant false lets ReadField return the call directly.
bool PacketDispatch::Drop(const SimpleNetPacket& packet, const char* why) {
  ++m_dropped;
  int unlogged = 0;
  if (!m_refusals.Count(why, NowMs(), unlogged)) return false;
  const CStr more = unlogged > 0 ? CStr::format_("; %d more since the last line", unlogged) : CStr();
  VOK_LOGF(LOG_WARN, "CVokaris::DispatchServerPacket -- dropped %s in %s: %s%s", GetCommandName(packet.Command),
           GetPackTypeName(packet.PackType), why, more.c_str());
  return false;
}

// A null result has already been counted and logged, so the caller only has to skip the command.
template <class T>
const T* PacketDispatch::As(const SimpleNetPacket* packet, std::size_t size) {
  const T* record = PacketAs<T>(packet, size);
  if (!record) Drop(*packet, "the packet type does not carry the command's fields");
  return record;
}

bool PacketDispatch::ReadField(const SimpleNetPacket* packet, std::size_t size, std::size_t offset, void* out,
                               std::size_t width) {
  // The whole field must lie inside the record: the sound id at 28 needs 29 bytes, the message id
  // at 6 needs 10.
  if (size < offset + width) return Drop(*packet, "the packet is shorter than the command's fields");
  std::memcpy(out, reinterpret_cast<const unsigned char*>(packet) + offset, width);
  return true;
}

// The order of the checks matters. The size must cover the header before the type can be read, and
// the length must match the type before the record's numbers are examined.
void PacketDispatch::Dispatch(const SimpleNetPacket* packet, std::size_t size) {
  if (!packet || size < sizeof(SimpleNetPacket)) {
    // Without a full header there is no command or type to name in a log line, so the record is
    // only counted.
    ++m_dropped;
    return;
  }
  if (GetPacketSize(packet) == 0) {
    Drop(*packet, "packet type without a length");
    return;
  }
  if (size != static_cast<std::size_t>(GetPacketSize(packet))) {
    Drop(*packet, "length does not match its packet type");
    return;
  }
  if (!PacketNumbersFinite(packet)) {
    Drop(*packet, "a number is not finite");
    return;
  }
  // The handlers work on an aligned copy, which the unit update may change.
  alignas(8) unsigned char copy[NET_MAX_PACKET_SIZE];
  // size equals the length of a known packet type here, so NET_MAX_PACKET_SIZE must be no less
  // than the longest of them.
  std::memcpy(copy, packet, size);
  Handle(reinterpret_cast<SimpleNetPacket*>(copy), size);
}

void PacketDispatch::Handle(SimpleNetPacket* packet, std::size_t size) {
  switch (packet->Command) {
    // These commands are consumed here so that they do not reach the scene through the default
    // path.
    case CMD_CONNECT:
    case CMD_CONNECT_REPLY:
    case NET_ADD_USER:
    case NET_DELETE_USER:
    case NET_SELECT_LEVEL:
    case NET_START_LEVEL:
    case CMD_FLOOD_ENTER:
    case CMD_FLOOD_EXIT: return;
    case CMD_TEXT_MESSAGE:
      if (const auto* text = As<CTextPacket>(packet, size)) m_game.GetInGameWindows().LogAddText(Wide(text->Text1));
      return;
    // Breaks where its neighbours return: the position is only noted in passing, and the record
    // still has to be routed below.
    case SRV_CMD_CREATEUNIT:
      NoteTownPosition(packet, size);
      break;
    case SRV_CMD_UPDATEUNIT: UpdateUnit(packet, size); return;
    case SRV_CMD_MUS_ATTACK: MusicAttack(); return;
    case SRV_CMD_MUS_FLY: MusicFly(); return;
    case SRV_CMD_PLAYER_SOUND:
    case SRV_CMD_EVENT_SOUND: PlaySound(packet, size); return;
    default: break;
  }
  // Both range tests rest on the numeric order of the commands. A command added between the ends
  // lands in that handler and is ignored there until it gets a case.
  if (packet->Command >= SRV_CMD_PLAYERCHARGE && packet->Command <= SRV_CMD_GOT_PERK) {
    HandleMirror(packet, size);
    return;
  }
  // The two counter box commands lie among the quest numbers but belong to HandleGame: the box
  // text comes in a CTextPacket, which HandleQuest would refuse.
  if (packet->Command >= SRV_CMD_LOG_DYN && packet->Command <= SRV_CMD_DELETEMARK &&
      packet->Command != SRV_CMD_SETCOUNTERBOX && packet->Command != SRV_CMD_DELETECOUNTERBOX) {
    HandleQuest(packet, size);
    return;
  }
  HandleGame(packet, size);
}

void PacketDispatch::HandleMirror(const SimpleNetPacket* packet, std::size_t size) {
  ClientMirrors& mirrors = m_game.GetMirrors();
  switch (packet->Command) {
    case SRV_CMD_PLAYERCHARGE:
      if (const auto* p = As<CPlayerChargePacket>(packet, size)) mirrors.ApplyPlayerCharge(*p);
      return;
    case SRV_CMD_PLAYERRESOURCE:
      if (const auto* p = As<CPlayerResourcePacket>(packet, size)) mirrors.ApplyPlayerResource(*p);
      return;
    case SRV_CMD_PLAYERINFO:
      if (const auto* p = As<CPlayerInfoPacket>(packet, size)) mirrors.ApplyPlayerInfo(*p);
      return;
    case SRV_CMD_PLAYER_STATCOST:
      if (const auto* p = As<CClientPacket>(packet, size)) mirrors.ApplyStatCost(*p);
      return;
    // Needs only the object id from the header, so any packet type will do.
    case SRV_CMD_TROOPDESTROY: mirrors.ApplyTroopDestroy(packet->ObjID); return;
    case SRV_CMD_TROOPLIFE:
      if (const auto* p = As<CTroopLifePacket>(packet, size)) mirrors.ApplyTroopLife(*p);
      return;
    case SRV_CMD_TROOPINFO:
      if (const auto* p = As<CTroopInfoPacket>(packet, size)) {
        mirrors.ApplyTroopInfo(*p);
        m_game.GetState().labelsChanged = true;
      }
      return;
    case SRV_CMD_TROOP_POSITION:
      if (const auto* p = As<CTroopPositionPacket>(packet, size)) mirrors.ApplyTroopPosition(*p);
      return;
    case SRV_CMD_TOWNINFO:
      if (const auto* p = As<CTownInfoPacket>(packet, size)) mirrors.ApplyTownInfo(*p);
      return;
    case SRV_CMD_TOWNQUEST_INFO:
      if (const auto* p = As<CTownQuestInfoPacket>(packet, size)) {
        QuestEntry entry;
        // With Flag 0 nothing is looked up, yet the mirror is still told, so ApplyTownQuest must
        // cope with an entry left at its defaults.
        if (p->Flag != 0) m_game.FillQuestEntry(*p, entry);
        mirrors.ApplyTownQuest(*p, entry);
      }
      return;
    case SRV_CMD_TOWN_SELLLIST:
      if (const auto* p = As<CRepositoryPacket>(packet, size)) mirrors.ApplySellList(*p);
      return;
    case SRV_CMD_LAIRINFO:
      if (const auto* p = As<CLairInfoPacket>(packet, size)) mirrors.ApplyLairInfo(*p);
      return;
    case SRV_CMD_REPOSITORY:
      if (const auto* p = As<CRepositoryPacket>(packet, size)) mirrors.ApplyRepository(*p);
      return;
    case SRV_CMD_CHESTINFO:
      if (const auto* p = As<CChestInfoPacket>(packet, size)) mirrors.ApplyChestInfo(*p);
      return;
    case SRV_CMD_MAGICINFO:
      if (const auto* p = As<CMagicInfoPacket>(packet, size)) m_game.GetInGameWindows().OnMagicInfo(*p);
      return;
    case SRV_CMD_GOT_PERK:
      if (const auto* p = As<CPerkInfoPacket>(packet, size)) mirrors.ApplyPerk(*p);
      return;
    default: return;
  }
}

// All quest commands share one record type, so it is checked once, before the switch.
void PacketDispatch::HandleQuest(const SimpleNetPacket* packet, std::size_t size) {
  const auto* quest = As<CTownQuestInfoPacket>(packet, size);
  if (!quest) return;
  switch (packet->Command) {
    case SRV_CMD_LOG_DYN: LogDynamic(*quest); return;
    case SRV_CMD_LOG_MBX_DYN:
      m_game.CreateBoxDlg(quest->QuestID);
      LogDynamic(*quest);
      return;
    case SRV_CMD_STARTQUEST: StartQuest(*quest); return;
    case SRV_CMD_COMPLETEQUEST: EndQuest(*quest, 1); return;
    case SRV_CMD_FAILEDQUEST: EndQuest(*quest, 2); return;
    case SRV_CMD_SETMARK: SetMark(*quest); return;
    case SRV_CMD_DELETEMARK: m_game.GetInGameWindows().RemoveMapMark(packet->ObjID, quest->TargetID); return;
    default: return;
  }
}

void PacketDispatch::HandleGame(const SimpleNetPacket* packet, std::size_t size) {
  InGameWindows& windows = m_game.GetInGameWindows();
  switch (packet->Command) {
    case SRV_CMD_CAMERAINFO:
      if (const auto* p = As<CCameraInfoPacket>(packet, size)) CameraInfo(*p);
      return;
    case SRV_CMD_LINKCAMERATOTROOP:
      // A troop without a label in the mirrors is not followed, and the mode stays as it is. The
      // unary plus hands count() a temporary value instead of a reference into the packet.
      if (m_game.GetMirrors().TroopLabels().count(+packet->ObjID) == 0) return;
      // Set before the mode action, so that the troop is already known when following begins.
      m_FollowedTroop = packet->ObjID;
      m_game.OnModeAction(kModeFollow, 1, kNoPoint);
      return;
    case SRV_CMD_STARTGAME:
      // In any other mode the command is ignored, so a late one cannot pull the player out of a
      // running game.
      if (GameMode == GS_NET_WAIT) m_game.OnModeAction(kModeFollow, 1, kNoPoint);
      return;
    case SRV_CMD_QUITGAME: WinLoss(kQuitMessage); return;
    case SRV_CMD_START_CLIENT_RENDER:
      m_game.GetState().sceneReady = true;
      m_game.EnableRender();
      return;
    case SRV_CMD_MBX: MessageBox(packet, size); return;
    case SRV_CMD_LOG_STAT:
    case SRV_CMD_LOG_STAT_FULLNAME:
      if (const auto* p = As<CTextPacket>(packet, size)) LogText(*p, packet->Command == SRV_CMD_LOG_STAT ? 1 : 0);
      return;
    case SRV_CMD_SETCOUNTERBOX:
      if (const auto* p = As<CTextPacket>(packet, size)) m_game.SetCounterBox(*p);
      return;
    case SRV_CMD_DELETECOUNTERBOX: m_game.DeleteCounterBox(); return;
    case SRV_CMD_MAGIC_ON_TROOP:
      if (const auto* p = As<CMagicOnTroopPacket>(packet, size)) m_game.GetMirrors().ApplyMagicOnTroop(*p);
      return;
    case SRV_CMD_PAUSESTATE: PauseState(*packet); return;
    case CMD_OWNER_COLOUR:
      if (const auto* p = As<CClientPacket>(packet, size)) BelongColour(*p);
      return;
    case SRV_CMD_LAIR_ALARM_ON: windows.SetCommandLabelFlashing(COMMAND_LABEL_OWN_TOWER, true); return;
    case SRV_CMD_LAIR_ALARM_OFF: windows.SetCommandLabelFlashing(COMMAND_LABEL_OWN_TOWER, false); return;
    case SRV_CMD_LAIR_POSITION:
      if (const auto* p = As<CPositionPacket>(packet, size)) {
        if (!windows.IsCommandLabelShown(COMMAND_LABEL_OWN_TOWER)) windows.ShowCommandLabel(COMMAND_LABEL_OWN_TOWER);
        m_game.GetState().towerLabelPos = QuarterUnits(p->Pos[0], p->Pos[1], p->Pos[2]);
      }
      return;
    case CNT_CMD_QUITGAME:
      // The type is tested by hand because a quit without text is passed over, not counted as a
      // refusal. The test, with the length check in Dispatch, is also what allows the result of As
      // to be used without a null check.
      if (packet->PackType == PACKET_TEXT) PlayerLeft(*As<CTextPacket>(packet, size));
      return;
    case CMD_PEER_BROKEN: WinLoss(kConnectionLostMessage); return;
    // Whatever no case has claimed counts as a scene record, unknown commands included.
    default: m_game.ApplyScenePacket(packet, size); return;
  }
}

// Clears the selection bit of units that are not the local player's, and of every unit in the
// cinematic and menu modes, before the scene sees the record. The change is made in Dispatch's
// copy, so the caller's packet keeps its bit.
void PacketDispatch::UpdateUnit(SimpleNetPacket* packet, std::size_t size) {
  auto* bytes = reinterpret_cast<unsigned char*>(packet);
  const auto* server = PacketAs<CServerPacket>(packet, size);
  // Only a CServerPacket carries the owner; for other update types the owner the scene already
  // knows is used.
  const int32_t owner = server ? server->Belong : m_game.GetNodeBelong(packet->ObjID);
  const bool hideSelection = owner != m_LocalBelong || GameMode == GS_CINEMATIC || GameMode == GS_MENU;
  // The size test covers update types that end before this byte. A state of 0x05 becomes 0x04:
  // only the lowest bit goes.
  if (hideSelection && size > kStateBitsOffset) bytes[kStateBitsOffset] &= static_cast<uint8_t>(~kSelectedBit);
  NoteTownPosition(packet, size);
  m_game.ApplyScenePacket(packet, size);
}

// A town that never changes sends no update after its create, which carried the same state:
// its position comes with either.
void PacketDispatch::NoteTownPosition(const SimpleNetPacket* packet, std::size_t size) {
  // Uses PacketAs and not As because other packet types are normal here and must not be counted as
  // dropped.
  const auto* server = PacketAs<CServerPacket>(packet, size);
  if (!server || server->NetClass != CLASS_GTOWN) return;
  m_game.GetMirrors().SetTownPosition(packet->ObjID, QuarterUnits(server->Pos[0], server->Pos[1], server->Pos[2]));
}

void PacketDispatch::PlayMusic(int32_t category) {
  const int32_t track = m_game.SelectMusic(category);
  // With no track for the category, or no sound manager, the music handle keeps its old value.
  if (track < 0 || !vokSoundManager) return;
  m_game.SetMusicHandle(static_cast<uint32_t>(vokSoundManager->PlayMusic(track, false, 0)));
}

void PacketDispatch::MusicAttack() {
  const int32_t state = m_game.GetMusicState();
  // Event music is not interrupted by either music command, and attack music already playing is
  // not started again.
  if (!MusicOn() || state == MUSIC_EVENT || state == MUSIC_ATTACK) return;
  PlayMusic(MUSIC_ATTACK);
}

void PacketDispatch::MusicFly() {
  const int32_t state = m_game.GetMusicState();
  if (!MusicOn() || state == MUSIC_EVENT || state == MUSIC_AMBIENT || state == MUSIC_WEATHER) return;
  const vokLevel* level = m_game.GetCurrentLevel();
  const bool weather = level && !(level->m_weatherType == kNoWeather);
  // One draw in four picks the weather music: 8 does, 9 does not. The draw stands first, so a
  // number is taken from the shared generator even on a level without weather; swapping the
  // operands would change the numbers later callers get.
  const bool storm = Random::Process().Next() % 4 == 0 && weather;
  PlayMusic(storm ? MUSIC_WEATHER : MUSIC_AMBIENT);
}

void PacketDispatch::PlaySound(const SimpleNetPacket* packet, std::size_t size) {
  uint8_t id = 0;
  if (!ReadField(packet, size, kSoundIdOffset, &id, sizeof(id))) return;
  if (packet->Command == SRV_CMD_EVENT_SOUND) {
    m_game.PlayEventSound(id);
    return;
  }
  // The id is a raw byte, 0 to 255; PlayerSound::Play checks it against its table.
  if (SoundOn() && m_game.GetPlayerSound()) m_game.GetPlayerSound()->Play(id);
}

void PacketDispatch::CameraInfo(const CCameraInfoPacket& packet) {
  g_viewCamera.SetPosition(CVector(packet.Values[0], packet.Values[1], packet.Values[2]));
  g_viewCamera.yaw = packet.Values[3];
  g_viewCamera.pitch = packet.Values[4];
  g_viewCamera.roll = packet.Values[5];
  const float ground = m_game.GetGroundHeight(packet.Values[0], packet.Values[1]);
  // cameraHeight is measured from the ground: a camera at 50 over ground at 20 stores 30. Where
  // the ground height is not finite, the old value stays.
  if (std::isfinite(ground)) m_game.GetState().cameraHeight = packet.Values[2] - ground;
  // When play is already under way the packet only moves the camera.
  if (GameMode != GS_GAME) m_game.OnModeAction(kModeGame, 1, kNoPoint);
}

void PacketDispatch::MessageBox(const SimpleNetPacket* packet, std::size_t size) {
  int32_t id = 0;
  if (!ReadField(packet, size, kMessageIdOffset, &id, sizeof(id))) return;
  // Two ids open the win/loss window and all others a plain box; separately, ids from 9900 up are
  // also logged. So 9920 gives window and log line, 9907 box and log line, 120 a box alone.
  if (id == kWaitMessage || id == kLeaveMessage) {
    WinLoss(id);
  } else {
    m_game.CreateBoxDlg(id);
  }
  if (id >= kWinLossMessages) m_game.GetInGameWindows().LogAddMessageById(id);
}

void PacketDispatch::LogText(const CTextPacket& packet, int32_t flag) {
  // Text2 fills the place that "newQ" and "doneQ" have in the quest messages; Text1 is the text
  // itself.
  m_game.GetInGameWindows().LogAddMessage(FieldText(packet.Text2), Wide(packet.Text1), flag);
}

void PacketDispatch::LogDynamic(const CTownQuestInfoPacket& packet) {
  QuestEntry entry;
  m_game.FillQuestEntry(packet, entry);
  m_game.GetInGameWindows().LogAddText(entry.text);
}

void PacketDispatch::StartQuest(const CTownQuestInfoPacket& packet) {
  QuestEntry entry;
  m_game.FillQuestEntry(packet, entry);
  // 0 marks the quest as open; EndQuest later sets 1 for completed or 2 for failed.
  entry.status = 0;
  m_game.GetMirrors().QuestLog().push_back(entry);
  InGameWindows& windows = m_game.GetInGameWindows();
  windows.LogAddMessage(CStr("newQ"), entry.text, 0);
  windows.SetQuestAlert(true);
  if (SoundOn()) m_game.PlayEventSound(0);
}

// Closes every entry that matches all three ids, so a quest started twice leaves none open; the
// message takes its text from the last match. The status doubles as the event sound number, next
// to sound 0 for a new quest.
void PacketDispatch::EndQuest(const CTownQuestInfoPacket& packet, int32_t status) {
  std::vector<QuestEntry>& log = m_game.GetMirrors().QuestLog();
  const QuestEntry* last = nullptr;
  for (QuestEntry& entry : log) {
    if (entry.dialogStringId != packet.QuestID || entry.questId != packet.TargetID || entry.townId != packet.hdr.ObjID) {
      continue;
    }
    entry.status = status;
    last = &entry;
  }
  // The text is copied out because last points into the log. push_back, which may move the
  // entries, runs only when last is null.
  CStrW text;
  if (last) {
    text = last->text;
  } else {
    // A quest that ends without a logged start still gets an entry, closed from the beginning. Its
    // text is taken before the entry is moved away.
    QuestEntry entry;
    m_game.FillQuestEntry(packet, entry);
    entry.status = status;
    text = entry.text;
    log.push_back(std::move(entry));
  }
  m_game.GetInGameWindows().LogAddMessage(CStr(status == 1 ? "doneQ" : "failQ"), text, 0);
  if (SoundOn()) m_game.PlayEventSound(status);
}

void PacketDispatch::SetMark(const CTownQuestInfoPacket& packet) {
  QuestEntry entry;
  m_game.FillQuestEntry(packet, entry);
  MapMark mark;
  mark.position = CVector(packet.Values[0], packet.Values[1], packet.Values[2]);
  // The object id and the quest id together are the key by which SRV_CMD_DELETEMARK removes the
  // mark, so both must come from the same fields there and here.
  mark.objId = packet.hdr.ObjID;
  mark.questId = packet.TargetID;
  mark.text = entry.text;
  mark.image = entry.image;
  mark.townMark = entry.isTownMark;
  InGameWindows& windows = m_game.GetInGameWindows();
  windows.AddMapMark(mark);
  windows.SetMapAlert(true);
}

void PacketDispatch::PauseState(const SimpleNetPacket& packet) {
  // Only a guest follows the server's pause state. ObjID carries it: 0 means running, anything
  // else paused.
  if (m_game.GetState().netMode != kNetClient) return;
  const bool running = packet.ObjID == 0;
  if (running) {
    m_game.ResumeGame();
  } else {
    m_game.PauseGame();
  }
  m_game.GetState().pauseRequested = !running;
}

void PacketDispatch::BelongColour(const CClientPacket& packet) {
  // Checked before the store, so 15 is accepted while 16 and -1 are dropped and leave the old
  // colour in place.
  if (packet.Param2 < 0 || packet.Param2 >= kBelongColours) {
    Drop(packet.hdr, "a colour index outside 0-15");
    return;
  }
  m_game.GetMirrors().BelongColours()[+packet.Param1] = packet.Param2;
}

void PacketDispatch::PlayerLeft(const CTextPacket& packet) {
  CStrW text;
  // The packet's text is an argument and not part of the format, so a percent sign in it is shown
  // as it stands. The "NetGameOut" string must hold one placeholder for a wide string.
  text.Format(m_game.GetString(CStr("NetGameOut")).c_str(), Wide(packet.Text1).c_str());
  m_game.GetInGameWindows().LogAddText(text);
}

void PacketDispatch::WinLoss(int32_t messageId) {
  InGameWindows& windows = m_game.GetInGameWindows();
  // The first message wins: a lost connection reported after the game has ended does not replace
  // the window already open.
  if (!windows.IsWinLossModal()) windows.SetUpWinLoss(messageId);
}
