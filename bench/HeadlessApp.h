#pragma once
// The application started headless on the real plug-ins in a sample folder, for benchmarks
// that draw through the renderer plug-in: optionally with a server list loaded.

#include <memory>

#include "bench/SampleFolder.h"
#include "core/Kernel.h"
#include "engine/app/vokApplication.h"
#include "engine/items/ApplicationItemServers.h"
#include "support/NullApplication.h"

namespace bench_support {

class Headless {
 public:
  // servers: a server list to load after the start-up, or null.
  explicit Headless(const SampleFolder& folder, const char* servers = nullptr) {
    vokApplication::SetPluginFolder(VISKORD_PLUGIN_DIR);
    InstallItemServers();
    m_app = std::make_unique<testing_support::NullApplication>();
    // The benchmarks before this one opened the log already; init opening it again is the
    // one assertion expected, and is let pass.
    const AssertHandler previous = g_Kernel->SetAssertHandler([](const CStr&, const CStr&) {});
    m_started = m_app->init(CStr("data\\config.cfg"), nullptr, CStr((folder.Root() / "ostragar.log").c_str()),
                            CStr(""));
    g_Kernel->SetAssertHandler(previous);
    m_started = m_started && (!servers || m_app->LoadServers(servers, true));
  }
  ~Headless() {
    if (m_started) m_app->Shutdown();
  }
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;
  vokApplication* App() { return m_started ? m_app.get() : nullptr; }

 private:
  std::unique_ptr<testing_support::NullApplication> m_app;
  bool m_started = false;
};

}  // namespace bench_support
