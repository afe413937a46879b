#include "Server/net/NetSettings.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"

NetSettings NetSettings::FromConfig() {
  NetSettings s;
  if (!g_Kernel || !g_Kernel->m_engineCfg) return s;
  const EngineCfg& cfg = g_Kernel->GetEngineCfg();
  s.defaultPort = static_cast<uint16_t>(cfg.m_netDefaultPort.GetInt());
  s.broadcastPort = static_cast<uint16_t>(cfg.m_netBroadcastPort.GetInt());
  s.gameSpyPort = static_cast<uint16_t>(cfg.m_netGameSpyPort.GetInt());
  s.beaconAddress = cfg.m_netBeaconAddress.GetText();
  s.logging = cfg.m_netLogging.GetInt();
  s.debug = cfg.m_netDebug.GetInt();
  s.checkVersion = cfg.m_netCheckVersion.GetBool();
  s.townDelay = static_cast<uint32_t>(cfg.m_netTownDelayMin.GetInt());
  s.lairDelay = static_cast<uint32_t>(cfg.m_netLairDelayMin.GetInt());
  return s;
}

const char* GetNetBanner(bool checkVersion) {
  static const char kRelease[] = "Ostragar release build v1.2 (" __DATE__ " " __TIME__ ")";
  return checkVersion ? kRelease : "Ostragar";
}
