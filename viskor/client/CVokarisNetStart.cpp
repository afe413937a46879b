// The network start: the lobby run modally on the net manager in the role asked for, and the
// wait for the network with the first start request once it ends with a level.

#include "Server/net/SmartNetManager.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/Codepage.h"
#include "viskor/client/CVokaris.h"

namespace {

constexpr int32_t kLobbyLeft = 3;
constexpr int32_t kActionNetWait = 6;

EngineCfg& Config() { return g_Kernel->GetEngineCfg(); }

}  // namespace

int CVokaris::StartNetworkGame(const CStr& address, int32_t mode, const CStr& name, const CStr& mage) {
  if (m_lobbyRunning) {
    VOK_LOG(LOG_INFO, "A network game is being started already; the second start is refused");
    return 0;
  }
  m_state.netMode = mode;
  SmartNetManager& net = EnsureNetManager();
  NetLobbyRequest request;
  request.mode = mode;
  request.address = address;
  request.name = name;
  request.mage = mage;
  request.commandLine = HasArg("-host") || HasArg("-connect");
  ResetImpulses();
  m_lobbyRunning = true;
  const NetLobbyOutcome outcome = m_shell->RunNetLobby(net, request);
  m_lobbyRunning = false;
  if (outcome.result == kLobbyLeft || outcome.levelName.empty()) return FailNetworkStart();
  // Loading whatever level was played last instead would start a different game than the
  // host's.
  if (outcome.levelFile.empty()) {
    VOK_LOG(LOG_ERROR, CStr("The host's level ") + outcome.levelName + " is not in the level table");
    CStrW level;
    level.FromCStr(outcome.levelName, GetEngineCodepage());
    m_shell->MessageBox(CStrW(), CStrW(u"The host's level is not installed here: ") + level, 1);
    return FailNetworkStart();
  }
  m_state.chosenLevel = outcome.levelName;
  PrepareLoadingScreen(outcome.levelName);
  net.ClearQueues();
  Config().m_levFileName.SetValue(outcome.levelFile.c_str());
  ResumeGame();
  const int32_t none[2] = {0, 0};
  OnModeAction(kActionNetWait, 1, none);
  EnableRender();
  net.ClearQueues();
  net.SendStartRequest();
  return 1;
}

// The host closing the game was told by the lobby. After a start of the command line there is no local play to go back to: the net manager
// goes, and its packet logs close.
int CVokaris::FailNetworkStart() {
  m_state.netMode = 0;
  if (m_skipMenuLevel) {
    if (SmartNetManager::g_NetManager == m_ownNet.get()) SmartNetManager::g_NetManager = nullptr;
    m_ownNet.reset();
  } else if (SmartNetManager* net = SmartNetManager::g_NetManager) {
    net->Disconnect();
    net->Start(SmartNetManager::MODE_LOCAL);
  }
  ReopenGameMenu();
  return 0;
}
