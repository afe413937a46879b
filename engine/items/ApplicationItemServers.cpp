/*
 * Makes the item server for a slot when the application asks through ItemServerFactory, and
 * removes the item host once Released is called. The host goes in before the switch because a
 * server may need it inside its constructor, as when it registers its profiler section.
 */
#include "engine/items/ApplicationItemServers.h"

#include <new>

#include "core/Profiler.h"
#include "engine/app/ItemServerFactory.h"
#include "engine/app/vokApplication.h"
#include "engine/items/ApplicationItemHost.h"
#include "engine/items/ItemServers.h"

namespace {

// Frames over which an item server's profiler section averages.
constexpr uint32_t kServerProfilerPeriod = 30;

Profiler* StaticProfiler(vokApplication& app) {
  ProfilerStack& profilers = app.GetProfilers();
  const uint32_t id = profilers.AddProfiler(CStr("static"), kServerProfilerPeriod);
  // A failed registration gives the server a null profiler instead of a lookup with kNoProfiler.
  return id == ProfilerStack::kNoProfiler ? nullptr : profilers.Get(id);
}

class ApplicationItemServers final : public ItemServerFactory {
 public:
  // The servers reach the application through the host from their construction on.
  DataServer* Create(ItemServerSlot slot, vokApplication& app) override {
    InstallApplicationItemHost();
    switch (slot) {
      // With nothrow, a failed allocation returns null, the same answer as for SERVER_COUNT, so
      // the caller has one failure value to test.
      case SERVER_STATIC_MODELS: return new (std::nothrow) StaticModelsServer(app.GetRenderer(), StaticProfiler(app));
      case SERVER_ANIMATED_MODELS: return new (std::nothrow) AnimatedModelsServer;
      case SERVER_LIGHTS: return new (std::nothrow) LightsServer;
      case SERVER_SPRITES: return new (std::nothrow) SpritesServer;
      case SERVER_SELECTION: return new (std::nothrow) SelectionIndicatorServer;
      case SERVER_PARTICLES: return new (std::nothrow) ParticlesServer;
      case SERVER_SOUNDS: return new (std::nothrow) SoundsServer;
      case SERVER_COUNT: break;
    }
    return nullptr;
  }

  void Released() override { RemoveApplicationItemHost(); }
};

ApplicationItemServers g_servers;

}  // namespace

void InstallItemServers() { SetItemServerFactory(&g_servers); }
