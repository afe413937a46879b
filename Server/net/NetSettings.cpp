/*
 * Builds the transport's settings from the engine configuration and picks the banner text.
 * FromConfig starts from the defaults and returns them unchanged when there is no kernel or engine
 * configuration. Otherwise ports, delays and switches are copied from members of the
 * configuration, while the beacon address and the five limits are looked up by key and replace a
 * default only when the variable exists and holds a usable value.
 */
#include "Server/net/NetSettings.h"

#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"

namespace {

// A positive whole number of the configuration key when it is registered and holds one.
void ReadLimit(const vokConsole* console, const char* key, uint32_t& value) {
  const CVar* var = console ? console->FindVariable(key) : nullptr;
  // Zero and negative values keep the default; without the test, -1 would become 4294967295 in the
  // cast.
  if (var && var->GetInt() > 0) value = static_cast<uint32_t>(var->GetInt());
}

}  // namespace

NetSettings NetSettings::FromConfig() {
  NetSettings s;
  if (!g_Kernel || !g_Kernel->m_engineCfg) return s;
  const EngineCfg& cfg = g_Kernel->GetEngineCfg();
  s.defaultPort = static_cast<uint16_t>(cfg.m_netDefaultPort.GetInt());
  s.broadcastPort = static_cast<uint16_t>(cfg.m_netBroadcastPort.GetInt());
  s.gameSpyPort = static_cast<uint16_t>(cfg.m_netGameSpyPort.GetInt());
  // The beacon's address is a key of the game's own configuration; loopback without it.
  const CVar* beacon = cfg.m_console ? cfg.m_console->FindVariable(kBeaconAddressKey) : nullptr;
  if (beacon && *beacon->GetText()) s.beaconAddress = beacon->GetText();
  s.logging = cfg.m_netLogging.GetInt();
  s.debug = cfg.m_netDebug.GetInt();
  s.checkVersion = cfg.m_netCheckVersion.GetBool();
  s.townDelay = static_cast<uint32_t>(cfg.m_netTownDelayMin.GetInt());
  s.lairDelay = static_cast<uint32_t>(cfg.m_netLairDelayMin.GetInt());
  ReadLimit(cfg.m_console, kStallDropKey, s.stallDropMs);
  ReadLimit(cfg.m_console, kFrameRecordsKey, s.frameRecords);
  ReadLimit(cfg.m_console, kFrameReadKey, s.frameReadMs);
  ReadLimit(cfg.m_console, kRefusedPerSecondKey, s.refusedPerSecond);
  ReadLimit(cfg.m_console, kQueueLimitKey, s.queueLimit);
  return s;
}

const char* GetNetBanner(bool checkVersion) {
  // The date and time are fixed when this source file is compiled, so compiling it again changes
  // the release banner.
  static const char kRelease[] = "Ostragar release build v1.2 (" __DATE__ " " __TIME__ ")";
  return checkVersion ? kRelease : "Ostragar";
}
