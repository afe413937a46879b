// The client's global script functions. Some act on this client; the others build a server
// packet and send it to one player's client (the optional last argument) or to all of them,
// and the receiving client's dispatch applies it. Every native returns -1, having changed
// nothing, when the count or the kinds of its inputs do not fit.

#include <cmath>
#include <cstring>
#include <memory>

#include "Server/gameserver/GObjContainer.h"
#include "Server/net/SmartNetManager.h"
#include "Server/player/GPlayer.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "platform/sound/CVOKSoundManager.h"
#include "script/funcStack.h"
#include "script/vokScriptServer.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"

namespace {

// Lets scripts steer the client through a table of functions that RegisterClientNatives hands to
// the script server. A native checks its funcStack, with ToInt, Target and CameraTarget turning
// arguments into numbers and peers. It then either changes the client's state through Game() or
// fills a packet for SendTo. Results go back to the script through AddOut, while the returned int
// tells how the call went; Refuse logs the reason and supplies the -1.
constexpr int kRefused = -1;
constexpr int kDone = 1;
constexpr int32_t kAllPlayers = -1;
constexpr int32_t kMaxColour = 15;
// The largest magnitude a number of a script may have to become an int32.
constexpr float kIntLimit = 2147483520.0f;

// Null when the application is not a CVokaris, so a native has to test the result before using it.
CVokaris* Game() { return dynamic_cast<CVokaris*>(GetApplication()); }

// Returns the refusal code so that a native can log and leave in one statement; helpers that
// return a bool use it for the log alone.
int Refuse(const char* native, const char* reason) {
  VOK_LOGF(LOG_INFO, "Error: script function %s: %s; the call is refused", native, reason);
  return kRefused;
}

bool IsNumber(const funcArg& arg) { return arg.GetType() == ARGTYPE_INT || arg.GetType() == ARGTYPE_FLOAT; }

// A number as an integer by truncation; false for a value that has none.
bool ToInt(const funcArg& arg, int32_t& value) {
  if (arg.GetType() == ARGTYPE_INT) {
    value = arg.GetInt();
    return true;
  }
  if (arg.GetType() != ARGTYPE_FLOAT) return false;
  const float number = arg.GetFloat();
  // The limit is the largest float below 2 to the power of 31. The next one, 2147483648, does not
  // fit an int32, and converting it would be undefined. Within the limit 3.9 gives 3 and -3.9
  // gives -3; a refused number leaves value untouched.
  if (!std::isfinite(number) || std::fabs(number) > kIntLimit) return false;
  value = static_cast<int32_t>(number);
  return true;
}

int32_t PeerOf(Object* object) {
  // The cast also accepts null, so a missing object addresses everybody just as an object that is
  // no player does.
  const auto* player = dynamic_cast<GPlayer*>(object);
  return player ? player->m_PeerId : kAllPlayers;
}

// The player argument: a player gives its client's peer, nil or another object everybody; a
// true boolean or another kind nothing (false).
bool Target(const funcArg& arg, int32_t& target) {
  if (arg.GetType() == ARGTYPE_OBJECT) {
    target = PeerOf(arg.GetObject());
    return true;
  }
  // A false boolean is how nil arrives here, so it passes as "no player named".
  if (arg.GetType() != ARGTYPE_BOOL || arg.GetBool()) return false;
  target = kAllPlayers;
  return true;
}

void SendTo(int32_t target, const SimpleNetPacket& packet) {
  // Without a net manager the packet is dropped, and the native still reports success.
  if (SmartNetManager* net = SmartNetManager::g_NetManager) net->Send(target, &packet, -1);
}

// Fills the header only. ObjID names what the command is about, such as the troop for the camera,
// or is -1 when it concerns no object.
CServerPacket ServerCommand(int32_t objId, uint8_t command) {
  CServerPacket packet;
  packet.hdr.ObjID = objId;
  packet.hdr.Command = command;
  return packet;
}

// A number and the optional player argument; false (refused, logged) for anything else.
bool NumberAndTarget(funcStack& stack, const char* native, int32_t& number, int32_t& target) {
  // Preset so that a call without the second argument reaches everybody.
  target = kAllPlayers;
  if (stack.m_numInArgs < 1 || stack.m_numInArgs > 2 || !ToInt(stack.m_in[0], number)) {
    Refuse(native, "a number is expected");
    return false;
  }
  if (stack.m_numInArgs == 2 && !Target(stack.m_in[1], target)) {
    Refuse(native, "not a player");
    return false;
  }
  return true;
}

int LinkCameraToTroop(funcStack& stack) {
  int32_t troop = 0;
  int32_t target = kAllPlayers;
  if (!NumberAndTarget(stack, "LinkCameraToTroop", troop, target)) return kRefused;
  const CServerPacket packet = ServerCommand(troop, SRV_CMD_LINKCAMERATOTROOP);
  SendTo(target, packet.hdr);
  return kDone;
}

// A number there names an object by its id; a string or a vector addresses everybody.
bool CameraTarget(const funcArg& arg, int32_t& target) {
  if (arg.GetType() == ARGTYPE_STRING || arg.GetType() == ARGTYPE_VECTOR) {
    target = kAllPlayers;
    return true;
  }
  if (!IsNumber(arg)) return Target(arg, target);
  int32_t id = 0;
  if (!ToInt(arg, id)) return false;
  GObjContainer* container = GObjContainer::Instance();
  // An id that finds nothing, or a missing container, becomes null and therefore also addresses
  // everybody.
  target = PeerOf(container ? container->GetEntityByObjID(static_cast<uint32_t>(id)) : nullptr);
  return true;
}

int SetCameraPos(funcStack& stack) {
  const int32_t count = stack.m_numInArgs;
  if (count < 4 || count > 5 || stack.m_in[0].GetType() != ARGTYPE_VECTOR) {
    return Refuse("SetCameraPos", "a position, yaw, pitch and roll are expected");
  }
  for (int32_t i = 1; i < 4; ++i) {
    // The angles are read with GetFloat as they stand, so an ARGTYPE_INT is refused here, although
    // the natives that use ToInt accept it.
    if (stack.m_in[i].GetType() != ARGTYPE_FLOAT) return Refuse("SetCameraPos", "an angle is not a number");
  }
  int32_t target = kAllPlayers;
  if (count == 5 && !CameraTarget(stack.m_in[4], target)) return Refuse("SetCameraPos", "not a player");
  CCameraInfoPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = SRV_CMD_CAMERAINFO;
  const CVector at = stack.m_in[0].GetVector();
  // The receiver gets six bare floats, so their order is the contract: x, y, z, yaw, pitch, roll.
  const float values[6] = {at.x, at.y, at.z, stack.m_in[1].GetFloat(), stack.m_in[2].GetFloat(),
                           stack.m_in[3].GetFloat()};
  std::memcpy(packet.Values, values, sizeof values);
  CVokaris* game = Game();
  // During the exit fade the packet is kept instead of sent. There is one place for it, so a later
  // call replaces an earlier one, and the target worked out above is not stored with it.
  if (game && game->GetState().cinematicStage == CIN_EXIT_FADE) {
    // Sent to everybody when the fade ends.
    auto kept = std::make_unique<CClientPacket>();
    // The packet is copied as raw bytes into a CClientPacket; if it ever grew larger than that,
    // the copy would run past the allocation, so the build stops instead.
    static_assert(sizeof(CCameraInfoPacket) <= sizeof(CClientPacket));
    std::memcpy(static_cast<void*>(kept.get()), &packet, sizeof packet);
    game->GetCinematicQueues().pendingCamera = std::move(kept);
    return kDone;
  }
  SendTo(target, packet.hdr);
  return kDone;
}

int GetCameraPos(funcStack& stack) {
  CVokaris* game = Game();
  // Scripts receive the five results in the order they are added. Without a client the last is a
  // default vector, so the number of results stays the same.
  stack.AddOut().SetVector(g_viewCamera.Position());
  stack.AddOut().SetFloat(g_viewCamera.yaw);
  stack.AddOut().SetFloat(g_viewCamera.pitch);
  stack.AddOut().SetFloat(g_viewCamera.roll);
  stack.AddOut().SetVector(game ? game->GetViewState().hoverPoint : CVector());
  return kDone;
}

bool ToCoordinate(float value, int32_t& out) {
  // The same bounds as in ToInt, for values that come from a vector and not from an argument of
  // their own: 12.7 gives 12.
  if (!std::isfinite(value) || std::fabs(value) > kIntLimit) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// Common base of the set and delete commands. The quest's id travels in TargetID; the entries are
// marked empty to match the Count of 0.
CTownQuestInfoPacket MarkPacket(uint8_t command, int32_t questId) {
  CTownQuestInfoPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = command;
  packet.Count = 0;
  packet.TargetID = questId;
  packet.Flag = 1;
  for (TownQuestEntry& entry : packet.Entries) entry.Kind = 0;
  return packet;
}

int MinimapAddMark(funcStack& stack) {
  const int32_t count = stack.m_numInArgs;
  int32_t questId = 0;
  int32_t stringId = -1;
  int32_t target = kAllPlayers;
  if (count < 2 || count > 4 || stack.m_in[0].GetType() != ARGTYPE_VECTOR || !ToInt(stack.m_in[1], questId)) {
    return Refuse("MinimapAddMark", "a position and a quest id are expected");
  }
  if (count >= 3 && !ToInt(stack.m_in[2], stringId)) return Refuse("MinimapAddMark", "not a dialog string id");
  if (count == 4 && !Target(stack.m_in[3], target)) return Refuse("MinimapAddMark", "not a player");
  CTownQuestInfoPacket packet = MarkPacket(SRV_CMD_SETMARK, questId);
  // Holds the dialog string's id, not the quest's, and is -1 when the script gave none.
  packet.QuestID = stringId;
  const CVector at = stack.m_in[0].GetVector();
  const float position[3] = {at.x, at.y, at.z};
  for (int i = 0; i < 3; ++i) {
    // A bad coordinate ends the call before SendTo, so a half-filled packet is not sent.
    if (!ToCoordinate(position[i], packet.Values[i])) return Refuse("MinimapAddMark", "the position is not finite");
  }
  SendTo(target, packet.hdr);
  return kDone;
}

int MinimapDelMark(funcStack& stack) {
  int32_t questId = 0;
  int32_t target = kAllPlayers;
  if (!NumberAndTarget(stack, "MinimapDelMark", questId, target)) return kRefused;
  const CTownQuestInfoPacket packet = MarkPacket(SRV_CMD_DELETEMARK, questId);
  SendTo(target, packet.hdr);
  return kDone;
}

int GetCinematic(funcStack& stack) {
  CVokaris* game = Game();
  if (!game) return Refuse("GetCinematic", "there is no client");
  stack.AddOut().SetObject(&game->GetCinematic());
  return kDone;
}

int ChangeMode(funcStack& stack) {
  int32_t mode = -1;
  if (stack.m_numInArgs != 1) return Refuse("ChangeMode", "one mode is expected");
  const funcArg& arg = stack.m_in[0];
  if (arg.GetType() == ARGTYPE_STRING) {
    const char* name = arg.GetString();
    // Names and numbers meet in the same index, which kActions below turns into a mode action:
    // "GS_FOLLOW" gives 1 and so action 4. A number from a script is this index and not the action
    // itself; an unknown name becomes -1 and is refused.
    mode = std::strcmp(name, "GS_GAME") == 0       ? 0
           : std::strcmp(name, "GS_FOLLOW") == 0    ? 1
           : std::strcmp(name, "GS_CINEMATIC") == 0 ? 2
                                                    : -1;
  } else if (!ToInt(arg, mode)) {
    return Refuse("ChangeMode", "the mode is neither a name nor a number");
  }
  // Game, follow and cinematic mode; the other modes are not the scripts' to enter.
  static constexpr int32_t kActions[3] = {3, 4, 1};
  CVokaris* game = Game();
  if (mode < 0 || mode > 2 || !game) return Refuse("ChangeMode", "not a mode a script may enter");
  // A first word of 0 does not ask to keep the camera's distance, so a change to game mode
  // measures it afresh.
  const int32_t none[2] = {0, 0};
  game->OnModeAction(kActions[mode], 1, none);
  return kDone;
}

Timer* GameTimer() { return g_Kernel->GetTimer(); }

int SetGameSpeed(funcStack& stack) {
  // An infinite or undefined speed would spoil the game time, so the value must be finite.
  if (stack.m_numInArgs != 1 || !IsNumber(stack.m_in[0]) || !std::isfinite(stack.m_in[0].GetFloat())) {
    return Refuse("SetGameSpeed", "one number is expected");
  }
  // Written straight to the timer, past the pause. If the game is paused, it runs again at this
  // speed, and ResumeGame later puts the saved speed back.
  if (Timer* timer = GameTimer()) timer->m_speed = stack.m_in[0].GetFloat();
  return kDone;
}

int GetGameSpeed(funcStack& stack) {
  const Timer* timer = GameTimer();
  stack.AddOut().SetFloat(timer ? timer->m_speed : 0.0f);
  return kDone;
}

// Gives a pointer into the client's state, so reading and writing share one lookup. The index must
// be 0 for the maximum, 1 for the minimum or 2 for the normal scale; null means there is no
// client.
float* TimeScale(int which) {
  CVokaris* game = Game();
  if (!game) return nullptr;
  CVokaris::State& state = game->GetState();
  float* scales[3] = {&state.maxTimeScale, &state.minTimeScale, &state.normalTimeScale};
  return scales[which];
}

// A table row holds a function and no extra argument, so the template makes a separate function
// for each scale.
template <int Which>
int GetTimescale(funcStack& stack) {
  const float* scale = TimeScale(Which);
  stack.AddOut().SetFloat(scale ? *scale : 0.0f);
  return kDone;
}

template <int Which>
int SetTimescale(funcStack& stack) {
  // Changes the stored scale and not the running speed: a new normal scale reaches the timer at
  // the next ResetPause or LeaveForMenu.
  float* scale = TimeScale(Which);
  if (stack.m_numInArgs != 1 || stack.m_in[0].GetType() != ARGTYPE_FLOAT || !scale) {
    return Refuse("SetTimescale", "one number is expected");
  }
  *scale = stack.m_in[0].GetFloat();
  return kDone;
}

int StartRendering(funcStack& stack) {
  int32_t target = kAllPlayers;
  if (stack.m_numInArgs == 1 && !Target(stack.m_in[0], target)) return Refuse("StartRendering", "not a player");
  // LoadLevelScene leaves rendering disabled; this packet lets a script show the level once it has
  // everything in place.
  const CServerPacket packet = ServerCommand(-1, SRV_CMD_START_CLIENT_RENDER);
  SendTo(target, packet.hdr);
  return kDone;
}

// True as the integer 1, false as nil.
void AddFlag(funcStack& stack, bool flag) {
  if (flag) {
    stack.AddOut().SetInt(1);
  } else {
    stack.AddOut().SetBool(false);
  }
}

int IsPlayingCampaign(funcStack& stack) {
  const CVokaris* game = Game();
  // Without a client the answer is nil, the same as outside a campaign.
  AddFlag(stack, game && game->GetState().playingCampaign);
  return kDone;
}

// The start flag is applied before the end flag is looked at.
int SetCinematicFadeParams(funcStack& stack) {
  CVokaris* game = Game();
  if (stack.m_numInArgs != 2 || !game) return Refuse("SetCinematicFadeParams", "two numbers are expected");
  int32_t& flags = game->GetState().cinematicFlags;
  int32_t start = 0;
  int32_t end = 0;
  if (stack.m_in[0].GetType() != ARGTYPE_FLOAT || !ToInt(stack.m_in[0], start)) {
    return Refuse("SetCinematicFadeParams", "the start flag is not a number");
  }
  // Bit 1 stands for the start fade and bit 2 for the end fade, and other bits are kept. With
  // flags at 3, the inputs 0 and 1 give 2 here and leave 2 below.
  flags = start != 0 ? flags | 1 : flags & ~1;
  if (stack.m_in[1].GetType() != ARGTYPE_FLOAT || !ToInt(stack.m_in[1], end)) {
    return Refuse("SetCinematicFadeParams", "the end flag is not a number");
  }
  flags = end != 0 ? flags | 2 : flags & ~2;
  return kDone;
}

int ResetFogOfWar(funcStack&) {
  // The same reset that loading a level makes, without touching the m_FogOfWar variable.
  if (CVokaris* game = Game()) game->GetState().fogFrame = 0;
  return kDone;
}

int SetBelongColor(funcStack& stack) {
  int32_t belong = 0;
  int32_t colour = 0;
  if (stack.m_numInArgs != 2 || !ToInt(stack.m_in[0], belong) || !ToInt(stack.m_in[1], colour)) {
    return Refuse("SetBelongColor", "a belong and a colour index are expected");
  }
  CClientPacket packet;
  packet.hdr.ObjID = -1;
  packet.hdr.Command = CMD_OWNER_COLOUR;
  packet.Param1 = belong;
  // Clamped instead of refused: 20 becomes 15 and -3 becomes 0.
  packet.Param2 = colour < 0 ? 0 : (colour > kMaxColour ? kMaxColour : colour);
  SendTo(kAllPlayers, packet.hdr);
  return kDone;
}

int SetSpellBookCheated(funcStack&) {
  if (CVokaris* game = Game()) game->GetInGameWindows().SetSpellBookCheated();
  return kDone;
}

int IsPlayerModelVisible(funcStack& stack) {
  AddFlag(stack, m_CameraPacketFlag != 0);
  return kDone;
}

int ShowPlayerModel(funcStack& stack) {
  int32_t show = 0;
  if (stack.m_numInArgs != 1 || !ToInt(stack.m_in[0], show)) return Refuse("ShowPlayerModel", "one number is expected");
  // Reduced to 0 or 1, so any number but 0 shows the model. LeaveForMenu sets the flag back to 0.
  m_CameraPacketFlag = show != 0 ? 1 : 0;
  return kDone;
}

int PlayMusicOf(CVokaris& game, int32_t category) {
  // SelectMusic sits inside this test, so without a sound manager musicState does not change
  // either.
  if (vokSoundManager) {
    game.SetMusicHandle(static_cast<uint32_t>(vokSoundManager->PlayMusic(game.SelectMusic(category), false, 1)));
  }
  return kDone;
}

int PlayEventMusic(funcStack& stack) {
  int32_t id = 0;
  CVokaris* game = Game();
  if (stack.m_numInArgs != 1 || !ToInt(stack.m_in[0], id) || !game) {
    return Refuse("PlayEventMusic", "one music id is expected");
  }
  // Switched-off music is neither done nor refused: the script gets 0, nothing is logged and the
  // music state stays as it is.
  if (g_Kernel->GetEngineCfg().m_musEnable.GetInt() == 0) return 0;
  CVokaris::State& state = game->GetState();
  // An id of -1 ends the event music and returns to the category that played before it. If no
  // event music is playing, it changes nothing.
  if (id == -1) return state.musicState == MusicChoice::kEvent ? PlayMusicOf(*game, state.eventMusicCategory) : kDone;
  const int32_t track = game->GetMusic().EventMusic(id);
  // SelectMusic is given only the category, so the track has to be stored before PlayMusicOf asks
  // for event music.
  game->GetMusic().SetEventTrack(track);
  if (track == -1) return Refuse("PlayEventMusic", "no music has that id");
  // Saved only when coming from other music. If travel music gives way to one event and then to a
  // second, the second does not overwrite the saved travel category, and -1 still leads back to
  // it.
  if (state.musicState != MusicChoice::kEvent) state.eventMusicCategory = state.musicState;
  return PlayMusicOf(*game, MusicChoice::kEvent);
}

// The three texts after the name are only passed on at registration; the natives check their
// inputs themselves, so changing the arguments text changes no check.
struct NativeRow {
  NativeGlobalFn fn;
  const char* name;
  const char* returns;
  const char* arguments;
  const char* description;
};

// The index in angle brackets ties a name to its scale: 0, 1 and 2 must match the order in
// TimeScale, and a Get row must use the same index as its Set row. The rows and their texts last
// as long as the program, so pointers to them stay valid after registration.
constexpr NativeRow kNatives[] = {
    {LinkCameraToTroop, "LinkCameraToTroop", "void", "troop's srv id, [optional] GPlayer* player", ""},
    {SetCameraPos, "SetCameraPos", "void",
     "const CVector& cameraPos, float yaw, float pitch, float roll, [optional] GPlayer* player", ""},
    {GetCameraPos, "GetCameraPos", "CVector cameraPos, float yaw, float pitch, float roll, CVector lookAt", "", ""},
    {MinimapAddMark, "MinimapAddMark", "", "", ""},
    {MinimapDelMark, "MinimapDelMark", "", "", ""},
    {GetCinematic, "GetCinematic", "", "", ""},
    {ChangeMode, "ChangeMode", "", "", ""},
    {SetGameSpeed, "SetGameSpeed", "", "", ""},
    {GetGameSpeed, "GetGameSpeed", "", "", ""},
    {GetTimescale<0>, "GetMaxTimescale", "float", "", "returns current max timescale value"},
    {SetTimescale<0>, "SetMaxTimescale", "void", "float newMaxTimescale", "sets new max timescale value"},
    {GetTimescale<1>, "GetMinTimescale", "float", "", "returns current min timescale value"},
    {SetTimescale<1>, "SetMinTimescale", "void", "float newMinTimescale", "sets new min timescale value"},
    {GetTimescale<2>, "GetNormalTimescale", "float", "", "returns current normal timescale value"},
    {SetTimescale<2>, "SetNormalTimescale", "void", "float newNormalTimescale", "sets new normal timescale value"},
    {StartRendering, "StartRendering", "void", "[optional] GPlayer* player",
     "client does not render anything until this function is called"},
    {IsPlayingCampaign, "IsPlayingCampaign", "bool", "void", "are we currently playing campaign?"},
    {SetCinematicFadeParams, "SetCinematicFadeParams", "void", "bool StartFade, bool EndFade",
     "set if fading out or(and) up must be done by cinematic mode"},
    {ResetFogOfWar, "ResetFogOfWar", "void", "", ""},
    {SetBelongColor, "SetBelongColor", "void", "int belong, int colorIdx", "remaps given belong to new index"},
    {SetSpellBookCheated, "SetSpellBookCheated", "void", "", ""},
    {IsPlayerModelVisible, "IsPlayerModelVisible", "bool", "", "returns 1 if player model is visible, nil - otherwise"},
    {ShowPlayerModel, "ShowPlayerModel", "void", "bool bShow", "show/hide player model"},
    {PlayEventMusic, "PlayEventMusic", "void", "int musicId", "Set a special music for cinematic mode"},
};

}  // namespace

void CVokaris::RegisterClientNatives() {
  vokScriptServer* server = g_Kernel->GetScriptServer();
  // Without a script server nothing is registered and the start-up goes on. InitMedia calls this
  // before it can load a level, so the functions are known by the time level scripts run.
  if (!server) return;
  for (const NativeRow& row : kNatives) {
    server->RegisterNative(row.fn, row.name, row.returns, row.arguments, row.description);
  }
}
