/*
 * Forwards the item servers' requests to the running application. GetApplication is asked again on
 * each call and no pointer is kept, so the single static host stays usable when the application is
 * replaced. With no application, the getters answer null, kNoProfiler or an invalid handle, and
 * the drawing calls do nothing.
 */
#include "engine/items/ApplicationItemHost.h"

#include "core/Profiler.h"
#include "engine/app/vokApplication.h"
#include "engine/items/ItemServerHost.h"

namespace {

// Capacity of a server's timing section, in frames per averaging period.
constexpr uint32_t kServerProfilePeriod = 30;
// AddProfiler hands ProfilerStack ids on unconverted, so both no-profiler values must be equal or
// a caller would take a failed registration for a valid id.
static_assert(ItemServerHost::kNoProfiler == ProfilerStack::kNoProfiler);

class ApplicationItemHost final : public ItemServerHost {
 public:
  IRenderer* GetRenderer() override {
    vokApplication* app = GetApplication();
    return app ? app->GetRenderer() : nullptr;
  }

  uint32_t AddProfiler(const CStr& name) override {
    vokApplication* app = GetApplication();
    return app ? app->GetProfilers().AddProfiler(name, kServerProfilePeriod) : kNoProfiler;
  }

  Profiler* GetProfiler(uint32_t id) override {
    vokApplication* app = GetApplication();
    return app ? app->GetProfilers().Get(id) : nullptr;
  }

  void DrawLine3D(const CVector& from, const CVector& to, uint32_t colour) override {
    if (vokApplication* app = GetApplication()) app->DrawLine3D(from, to, colour);
  }

  rend::VbHandle GetWorldStream() override {
    vokApplication* app = GetApplication();
    return app ? app->GetStreamVb(vokApplication::STREAM_WORLD) : rend::INVALID_HANDLE;
  }

  void BeginWorldQuads() override {
    if (vokApplication* app = GetApplication()) app->BeginQuads(false);
  }

  WorldVertex* AllocWorldQuad() override {
    vokApplication* app = GetApplication();
    return app ? app->AllocQuad() : nullptr;
  }

  void FlushWorldQuads() override {
    if (vokApplication* app = GetApplication()) app->FlushQuads();
  }
};

ApplicationItemHost g_host;

}  // namespace

void InstallApplicationItemHost() { SetItemServerHost(&g_host); }

void RemoveApplicationItemHost() {
  // A host that something else has installed since stays in place.
  if (GetItemServerHost() == &g_host) SetItemServerHost(nullptr);
}
