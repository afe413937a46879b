#pragma once
// FakeScreen: an application drawing through a FakeRenderer, with a UI server of its own put
// in place as the process-wide one while it lives. The members are made in order and torn
// down in reverse, so the renderer outlives what draws on it.

#include "engine/ui/GfxServer.h"
#include "support/FakeRenderer.h"
#include "support/NullApplication.h"

namespace testing_support {

class FakeScreen {
 public:
  FakeScreen() {
    app.UseRenderer(&fake);
    SetGfxServer(&gfx);
  }
  ~FakeScreen() { SetGfxServer(nullptr); }
  FakeScreen(const FakeScreen&) = delete;
  FakeScreen& operator=(const FakeScreen&) = delete;

  FakeRenderer fake;
  NullApplication app;
  GfxServer gfx;
};

}  // namespace testing_support
