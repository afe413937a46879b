// The order of the world's own drawing on the recording renderer, with the sample level loaded
// through the headless application: the terrain in fog, the ground shadows without it, the
// nodes in fog, the reflection drawn into its texture (the sky without fog, the terrain with
// it), the water laid over it, and the fog off again for the last passes. Fog switched off
// leaves every pass without fog; water method 0 reflects the sky alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/scene/FrozenClock.h"
#include "engine/scene/SampleWorldTest.h"
#include "engine/scene/TerrainTestSupport.h"
#include "engine/scene/World.h"
#include "support/AppHarness.h"
#include "support/FakeRenderer.h"

namespace {

using terrain_tests::HeldValue;

// The recording renderer, made before the world that draws through it.
struct RecordingRenderer {
  FakeRenderer m_fake;
};

class WorldPassesTest : protected RecordingRenderer, public scene_tests::SampleWorldTest {
 protected:
  WorldPassesTest() : SampleWorldTest(160, 120, &m_fake) {}

  // The frame's calls in short: "fog 1" and "fog 0" for the fog switched on or off, "draw"
  // for a run of draws, "reflection {" ... "}" around the drawing into the reflection texture
  // and "shadows {" ... "}" around that into another one, and "water" where the reflection
  // is laid on the water. The sky and the nodes draw through the application's renderer.
  std::vector<std::string> Trace() {
    scene_tests::FrozenClock clock(*g_Kernel->GetTimer());
    m_fake.MatSetProj(m_camera.Projection(4.0f / 3.0f, 5.0f, 4000.0f));
    m_fake.MatSet(m_camera.ViewMatrix());
    m_fake.ClearCalls();
    m_world.Render();
    std::vector<std::string> trace;
    const auto add = [&trace](const std::string& step) {
      if (step == "draw" && !trace.empty() && trace.back() == "draw") return;
      trace.push_back(step);
    };
    for (const FakeRenderer::Call& call : m_fake.Calls()) {
      if (call.name == "PushFog" || call.name == "SetFog") add(std::string("fog ") + call.args.substr(0, 1));
      if (call.name == "RenderToTexStart") add(call.args.rfind(Reflection() + ",", 0) == 0 ? "reflection {" : "shadows {");
      if (call.name == "RenderToTexFinish") add("}");
      if (call.name == "DrawPrimitive" || call.name == "DrawIndexedPrimitive") add("draw");
      if (call.name == "SetTexture" && call.args.rfind("0," + Reflection() + ",", 0) == 0) add("water");
    }
    return trace;
  }

  std::string Reflection() const { return std::to_string(m_world.m_reflectionTexture); }

};

std::string Joined(const std::vector<std::string>& trace) {
  std::string text;
  for (const std::string& step : trace) text += (text.empty() ? "" : " | ") + step;
  return text;
}

struct PassCase {
  const char* name;
  int fog;
  int waterMethod;
  const char* trace;
};

TEST_F(WorldPassesTest, ThePassesRunInOrderWithTheFogAndReflectionTheSettingsAsk) {
  const PassCase cases[] = {
      {"as configured", 1, 1,
       "fog 1 | draw | fog 0 | shadows { | } | shadows { | } | fog 1 | reflection { | fog 0 | fog 1 | draw | } | water | draw | fog 0"},
      {"without fog", 0, 1,
       "fog 0 | draw | fog 0 | shadows { | } | shadows { | } | fog 0 | reflection { | fog 0 | fog 0 | draw | } | water | draw | fog 0"},
      {"water method 0", 1, 0,
       "fog 1 | draw | fog 0 | shadows { | } | shadows { | } | fog 1 | reflection { | fog 0 | fog 1 | } | water | draw | fog 0"},
  };
  ASSERT_TRUE(m_world.IsLoaded());
  for (const PassCase& c : cases) {
    HeldValue fog(g_Kernel->GetEngineCfg().m_vidEnableFog, c.fog);
    HeldValue method(g_Kernel->GetEngineCfg().m_lsWaterMethod, c.waterMethod);
    EXPECT_EQ(Joined(Trace()), c.trace) << c.name;
  }
}

}  // namespace
