// The server list files, loaded into and saved from the six level servers.

#include "core/Kernel.h"
#include "engine/app/DataServer.h"
#include "engine/app/ServerList.h"
#include "engine/app/vokApplication.h"

namespace {

// The level servers in list order; the selection-indicator server takes no part.
constexpr ItemServerSlot kListSlots[kServerListCount] = {SERVER_ANIMATED_MODELS, SERVER_STATIC_MODELS, SERVER_LIGHTS,
                                                         SERVER_SPRITES,         SERVER_PARTICLES,     SERVER_SOUNDS};

// Without an application nothing is drawn. A null text is passed on as a null pointer, not as an
// empty string.
void ProgressOnScreen(int32_t percent, const CStrW* text) {
  if (vokApplication* app = GetApplication()) app->DrawLoadingScreen(percent, text ? text->c_str() : nullptr);
}

void ProgressOnDots(int32_t percent, const CStrW*) {
  if (vokApplication* app = GetApplication()) app->DrawLoadingDots(percent);
}

// Wrapped in a struct because a function cannot return a plain array by value.
struct ListedServers {
  DataServer* servers[kServerListCount] = {};
};

// Position in the array carries the meaning: index i is the server of kListSlots[i].
ListedServers InListOrder(const vokApplication& app) {
  ListedServers listed;
  for (int32_t index = 0; index < kServerListCount; ++index) listed.servers[index] = app.GetServer(kListSlots[index]);
  return listed;
}

}  // namespace

bool vokApplication::LoadServers(const char* fileName, bool dots) {
  ServerListTexts texts;
  texts.loading = GetString("Loading");
  texts.precaching = GetString("Precaching");
  // The names share the index of the servers, so kServerListNames and kListSlots must keep the
  // same order.
  for (int32_t index = 0; index < kServerListCount; ++index) texts.displayNames[index] = GetString(kServerListNames[index]);
  // The temporary array lives until the call returns and no longer, so its address must not be
  // kept. The dots flag only chooses which progress callback draws.
  return LoadServerList(InListOrder(*this).servers, fileName, texts, dots ? ProgressOnDots : ProgressOnScreen);
}

bool vokApplication::SaveServers(const char* fileName) {
  return SaveServerList(InListOrder(*this).servers, fileName);
}

void vokApplication::EndServersLoading() {
  EndServerListLoading(InListOrder(*this).servers);
}
