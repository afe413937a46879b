// The renderer benchmark ("/benchmark"): fill rate and transform-and-lighting throughput,
// drawn straight through the renderer while the frame loop waits, one log line per result.

#include <cstring>

#include "core/Kernel.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "engine/app/BenchmarkScene.h"
#include "engine/app/vokApplication.h"
#include "platform/clock/Clock.h"

namespace {

namespace scene = benchmark_scene;

// The shortest time one figure is measured; the loop finishes the frame it is in, so the real time
// is usually a little longer.
constexpr uint32_t kMeasureMs = 2000;
constexpr int32_t kDrawsPerFrame = 20;
// Slept once in each measured frame and counted in its time, so at 20 draws a frame no figure can
// go much beyond 10000 draws per second.
constexpr uint32_t kFrameSleepMs = 2;
constexpr const char* kTexture = "data\\env\\bgmount.tga";
constexpr unsigned int kTextureFlags = 2;
constexpr unsigned int kDefaultPoolUsage = 0x200;
constexpr double kNoTime = -1.0;
constexpr const char* kRule = "---------------------------------------------------------";

// The fill-rate tests in their order: each one's changes add to those before it.
enum FillChange { FILL_NONE, FILL_TEXTURE, FILL_Z_ACCEPT, FILL_Z_DENY, FILL_ALPHA_BLEND, FILL_COLOR_BLEND,
                  FILL_TWO_TEXTURES, FILL_TWO_TEXTURES_COLOR_BLEND };

struct FillTest {
  const char* label;
  FillChange change;
};

// The order matters, because a test sets only what differs from the state left before it. The
// first two-texture test, for example, relies on the depth test set for alpha blending and on
// stage 0 as the single-texture test left it.
constexpr FillTest kFillTests[] = {
    {"No texture, no zbuffer, no blend: ", FILL_NONE},
    {"Single texture, no zbuffer, no blend: ", FILL_TEXTURE},
    {"Single texture, zbuffer accepts 100%, no blend: ", FILL_Z_ACCEPT},
    {"Single texture, zbuffer denies 100%, no blend: ", FILL_Z_DENY},
    {"Single texture, zbuffer accepts 100%, alpha blend: ", FILL_ALPHA_BLEND},
    {"Single texture, zbuffer accepts 100%, color blend: ", FILL_COLOR_BLEND},
    {"Two textures, zbuffer accepts 100%, no blend: ", FILL_TWO_TEXTURES},
    {"Two textures, zbuffer accepts 100%, color blend: ", FILL_TWO_TEXTURES_COLOR_BLEND},
};

// Source colour times destination colour: blend factors ZERO and SRCCOLOR (see rend::BlendMode).
constexpr rend::BlendMode kColorBlend = static_cast<rend::BlendMode>(15);

// With white diffuse and ambient the material does not tint the lit tube.
rend::Material WhiteMaterial() {
  rend::Material material;
  material.diffuse = {1, 1, 1, 1};
  material.ambient = {1, 1, 1, 1};
  return material;
}

// Changes only the states that the next test needs and restores nothing; RunBenchmark sets the
// starting state once before the first test.
void ApplyFillChange(IRenderer& r, FillChange change, rend::TexHandle texture) {
  switch (change) {
    case FILL_NONE: break;
    case FILL_TEXTURE:
      r.SetTexture(0, texture, kNoTime);
      r.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
      r.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
      break;
    case FILL_Z_ACCEPT:
      r.SetZbState(rend::ZB_ON, false);
      // The same quad is drawn again and again, so its depth equals the stored one and LESSEQUAL
      // lets it pass.
      r.SetZFunc(rend::CMP_LESSEQUAL, false);
      break;
    case FILL_Z_DENY:
      r.SetZbState(rend::ZB_ON, false);
      // Relies on the depth the accepting test has just left: an equal depth fails LESS, so the
      // quad is rejected.
      r.SetZFunc(rend::CMP_LESS, false);
      break;
    case FILL_ALPHA_BLEND:
      r.SetZbState(rend::ZB_ON, false);
      // Undoes the LESS of the denying test; the later tests keep this comparison.
      r.SetZFunc(rend::CMP_LESSEQUAL, false);
      r.SetBlend(rend::BM_ALPHA, false);
      break;
    case FILL_COLOR_BLEND:
    // Serves both colour-blend tests: the first runs with one texture, the second with the two
    // that the test before it bound.
    case FILL_TWO_TEXTURES_COLOR_BLEND: r.SetBlend(kColorBlend, false); break;
    case FILL_TWO_TEXTURES:
      // Colour blending is still on from the test before and would otherwise count in this figure.
      r.SetBlend(rend::BM_OFF, false);
      r.SetTexture(1, texture, kNoTime);
      r.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE_CURRENT);
      r.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE_DIFFUSE_CURRENT);
      break;
  }
}

void LogHeader(const CStr& title) { VOK_LOG(LOG_INFO, CStr("\n") + kRule + "\n" + title + "\n" + kRule); }

void LogRate(const char* label, double rate, const char* unit) {
  VOK_LOG(LOG_INFO, CStr(label) + CStr::format_("%.3f", rate) + unit);
}

// Vertex colour alone on both stages.
void UntexturedStages(IRenderer& r) {
  r.SetTexture(0, rend::INVALID_HANDLE, kNoTime);
  r.SetTexture(1, rend::INVALID_HANDLE, kNoTime);
  r.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_DIFFUSE);
  r.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DIFFUSE);
  // The two-texture tests leave stage 1 in use, so it has to be switched off before the tube is
  // drawn.
  r.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  r.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
}

// The tube's buffers, made and filled again for each kind of buffer.
struct TubeBuffers {
  rend::VbHandle vb = rend::INVALID_HANDLE;
  rend::IbHandle ib = rend::INVALID_HANDLE;

  // Overwrites both handles without releasing them, so Release must come before a second Make.
  void Make(IRenderer& r, unsigned int usage, bool dynamicIndices) {
    vb = r.AddVb(rend::VT_PNT, scene::kVertexCount, usage);
    ib = r.AddIb(scene::kListIndices, dynamicIndices);
  }
  // Copies as many elements as the vectors hold, so they must not exceed the counts the buffers
  // were made with. A buffer that cannot be locked is skipped.
  void Fill(IRenderer& r, const std::vector<LitVertex>& vertices, const std::vector<uint16_t>& indices) {
    if (void* target = r.LockVb(vb, 0, scene::kVertexCount, 0)) {
      std::memcpy(target, vertices.data(), vertices.size() * sizeof(LitVertex));
      r.UnlockVb(vb);
    }
    if (void* target = r.LockIb(ib, 0, scene::kListIndices, 0)) {
      std::memcpy(target, indices.data(), indices.size() * sizeof(uint16_t));
      r.UnlockIb(ib);
    }
  }
  // Needed again after each Make, since the handles may differ; a mere refill keeps the binding.
  void Bind(IRenderer& r) {
    r.SetToStream0(vb);
    r.SetIndices(ib, 0);
  }
  // Resetting the handles makes a second call do nothing.
  void Release(IRenderer& r) {
    if (vb != rend::INVALID_HANDLE) r.ReleaseVb(vb);
    if (ib != rend::INVALID_HANDLE) r.ReleaseIb(ib);
    vb = rend::INVALID_HANDLE;
    ib = rend::INVALID_HANDLE;
  }
};

}  // namespace

// The check for a renderer is made here; RunBenchmark uses the renderer without testing it.
void vokApplication::Benchmark() {
  if (!m_renderer) return;
  RunBenchmark(*g_Kernel->GetTimer());
}

// Opens and presents its own scenes, so no scene may be open on entry, and the caller must have
// bound the buffers and states that draw uses. The timer must advance while the loop runs, or it
// does not end.
double vokApplication::MeasureDrawRate(Timer& timer, const std::function<void()>& draw) {
  const uint32_t start = timer.GetTime();
  uint64_t draws = 0;
  uint32_t elapsed = 0;
  do {
    m_renderer->BeginScene();
    for (int32_t i = 0; i < kDrawsPerFrame; ++i) draw();
    draws += kDrawsPerFrame;
    plat::SleepMs(kFrameSleepMs);
    m_renderer->EndScene();
    m_renderer->PresentScene();
    // The unsigned difference stays right when the millisecond counter wraps once.
    elapsed = timer.GetTime() - start;
  } while (elapsed < kMeasureMs);
  // The loop ends only at 2000 ms or more, so this never divides by zero. 150 frames in 2500 ms
  // are 3000 draws, giving 1200 per second.
  return static_cast<double>(draws) * 1000.0 / elapsed;
}

// Two strip triangles use four vertices, starting where the quad was placed in the stream buffer.
double vokApplication::BenchmarkFillRate(int startVertex, Timer& timer) {
  return MeasureDrawRate(timer, [this, startVertex] {
    m_renderer->DrawPrimitive(rend::PT_TRIANGLESTRIP, static_cast<unsigned int>(startVertex), 2);
  });
}

double vokApplication::BenchmarkTnL(Timer& timer, int triangleCount) {
  return MeasureDrawRate(timer, [this, triangleCount] {
    m_renderer->DrawIndexedPrimitive(rend::PT_TRIANGLELIST, 0, scene::kVertexCount, 0,
                                     static_cast<unsigned int>(triangleCount));
  });
}

void vokApplication::RunBenchmark(Timer& timer) {
  IRenderer& r = *m_renderer;
  // The states pushed here are popped at the end; every push needs its pop, so an early return in
  // between would leave the stacks unbalanced.
  r.MatPush();
  r.MatPushProj();
  r.PushBlend();
  r.PushZbState();
  // Also kept, though the benchmark's figures do not depend on them: the depth test, the
  // lighting and the texture-coordinate generation it changes.
  r.PushZFunc();
  r.PushLighting();
  // MeasureDrawRate begins scenes of its own, so one already open is closed here and opened again
  // at the end.
  const bool sceneWasOpen = r.InScene() != 0;
  if (sceneWasOpen) r.EndScene();
  r.MatSet(scene::View());
  r.MatSetProj(scene::Projection());
  rend::TexHandle texture = r.AddTexture(kTexture, kTextureFlags);

  const rend::Viewport viewport = r.GetViewport();
  int bits = 0;
  r.GetCurBppStr(&bits);
  // Counts each draw as one fill of the whole viewport: 1024x768 at 32 bits is 3 MB, so 1000 draws
  // per second give 3000 MB/sec. Any depth other than 32 counts as 2 bytes per pixel.
  const double screenMegabytes =
      static_cast<double>(viewport.Width) * viewport.Height * (bits == 32 ? 4 : 2) / (1024.0 * 1024.0);
  LogHeader(CStr::format_("Fillrate (%u", viewport.Width) + CStr::format_("x%u)", viewport.Height));

  const rend::VbHandle quadVb = m_streamVbs[STREAM_WORLD];
  // Receives the position of the four vertices in the shared stream buffer, which need not be its
  // start.
  int quadStart = 0;
  if (auto* quad = static_cast<WorldVertex*>(r.LockVbStreaming(quadVb, 4, quadStart, nullptr))) {
    scene::FillQuad(quad);
    r.UnlockVb(quadVb);
  }
  UntexturedStages(r);
  r.SetBlend(rend::BM_OFF, false);
  r.SetZbState(rend::ZB_OFF, false);
  r.SetToStream0(quadVb);
  for (const FillTest& test : kFillTests) {
    ApplyFillChange(r, test.change, texture);
    LogRate(test.label, BenchmarkFillRate(quadStart, timer) * screenMegabytes, " MB/sec");
  }

  const std::vector<LitVertex> vertices = scene::TubeVertices();
  const std::vector<uint16_t> indices = scene::TubeTriangles();
  LogHeader(CStr::format_("TnL (scene has %d vertices and %d triangles), vertex size %d", scene::kVertexCount,
                          scene::kTriangleCount, static_cast<int>(sizeof(LitVertex))));
  TubeBuffers tube;
  tube.Make(r, 0, false);
  tube.Fill(r, vertices, indices);
  UntexturedStages(r);
  r.SetBlend(rend::BM_OFF, false);
  r.SetZbState(rend::ZB_ON, false);
  tube.Bind(r);
  // Turns draws per second into millions of triangles: with 5000 triangles a draw, 400 draws per
  // second would give 2.
  const double trianglesPerDraw = scene::kTriangleCount / 1.0e6;
  const auto lit = [&r] {
    r.MaterialSet(WhiteMaterial());
    r.SetLighting(true, false);
  };
  lit();
  LogRate("Non optimized vb (managed), lighting on, no tex ", BenchmarkTnL(timer, scene::kTriangleCount) * trianglesPerDraw,
          " MTris/sec");
  lit();
  // Writes the same data into the same buffers, which are still bound.
  tube.Fill(r, vertices, indices);
  LogRate("Optimized vb (managed), lighting on, no tex ", BenchmarkTnL(timer, scene::kTriangleCount) * trianglesPerDraw,
          " MTris/sec");
  lit();
  tube.Release(r);
  // New buffers with another usage and dynamic indices, so they are filled and bound afresh before
  // the last two figures.
  tube.Make(r, kDefaultPoolUsage, true);
  tube.Fill(r, vertices, indices);
  tube.Bind(r);
  r.SetTexture(0, texture, kNoTime);
  r.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  r.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
  LogRate("Optimized vb (default), lighting on, tex on (explicit uv) ",
          BenchmarkTnL(timer, scene::kTriangleCount) * trianglesPerDraw, " MTris/sec");
  // From here stage 0 generates its texture coordinates; buffers, texture and lighting stay as
  // they were, so the two textured figures can be compared.
  r.TgEnableSetLinearSt(0, 0, 0, 0, 0, 0, false, 0, 0, 1, 1);
  LogRate("Optimized vb (default), lighting on, tex on (texgen) ",
          BenchmarkTnL(timer, scene::kTriangleCount) * trianglesPerDraw, " MTris/sec");

  // The generation is not on any stack pushed above, so it is switched off by hand.
  r.TgDisable(0);
  tube.Release(r);
  // Both stages let go of the texture before it is released.
  r.SetTexture(0, rend::INVALID_HANDLE, kNoTime);
  r.SetTexture(1, rend::INVALID_HANDLE, kNoTime);
  if (texture != rend::INVALID_HANDLE) r.ReleaseTexture(texture);
  if (sceneWasOpen) r.BeginScene();
  r.PopLighting();
  r.PopZFunc();
  r.PopZbState();
  r.PopBlend();
  r.MatPop(false);
  r.MatPopProj();
}
