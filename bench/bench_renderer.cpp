// The renderer plug-in, loaded as the game loads it, on the headless video driver: draw calls
// of small streamed batches through IRenderer, and render-state changes with the state cache
// (through IRenderer) against the same changes sent straight to the device layer.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "platform/d3d/Buffers.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Direct3D.h"

namespace {

constexpr int kSize = 256;

struct Vertex {  // rend::VT_PC
  float x, y, z;
  uint32_t color;
};

CreateIRendererFunc g_create = nullptr;

void LoadPlugin() {
  if (g_create) return;
  void* library = dlopen(BRANTEL_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", BRANTEL_PATH, dlerror());
    std::abort();
  }
  g_create = reinterpret_cast<CreateIRendererFunc>(dlsym(library, "createIRenderer"));
}

void Quiet(const CStr&) {}

IRenderer* MakeRenderer() {
  LoadPlugin();
  EngineCfg& cfg = Kernel::Instance()->GetEngineCfg();
  cfg.m_vidWidth.SetInt(kSize);
  cfg.m_vidHeight.SetInt(kSize);
  IRenderer* renderer = g_create(Kernel::Instance());
  if (!renderer || !renderer->Create(&Quiet, Kernel::Instance()) || !renderer->CreateDevice()) std::abort();
  return renderer;
}

// Small triangles scattered over the screen, so the rasterizer has little to do and the
// cost per call shows.
void FillBatch(Vertex* v, int triangles, int seed) {
  for (int t = 0; t < triangles; ++t) {
    const float x = static_cast<float>((seed + t * 7) % 32) / 16.0f - 1.0f;
    const float y = static_cast<float>((seed + t * 13) % 32) / 16.0f - 1.0f;
    v[t * 3] = Vertex{x, y, 0.5f, 0xFFFF0000u};
    v[t * 3 + 1] = Vertex{x + 0.02f, y, 0.5f, 0xFF00FF00u};
    v[t * 3 + 2] = Vertex{x, y - 0.02f, 0.5f, 0xFF0000FFu};
  }
}

void DrawCalls(benchmark::State& state) {
  const int triangles = static_cast<int>(state.range(0));
  IRenderer* r = MakeRenderer();
  rend::VbHandle vb = r->AddVb(rend::VT_PC, 8192, 0x200);
  int seed = 0;
  for (auto _ : state) {
    int start = 0;
    auto* v = static_cast<Vertex*>(r->LockVbStreaming(vb, triangles * 3, start, nullptr));
    FillBatch(v, triangles, ++seed);
    r->UnlockVb(vb);
    r->SetToStream0(vb);
    r->DrawPrimitive(rend::PT_TRIANGLELIST, static_cast<unsigned>(start), static_cast<unsigned>(triangles));
  }
  state.counters["draws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  r->ReleaseVb(vb);
  r->DecRef();
}

// The push and pop pattern of a drawing pass: eight states changed around every draw.
constexpr int kChangesPerDraw = 16;

void StateChangesCached(benchmark::State& state) {
  IRenderer* r = MakeRenderer();
  rend::VbHandle vb = r->AddVb(rend::VT_PC, 8192, 0x200);
  int start = 0;
  FillBatch(static_cast<Vertex*>(r->LockVbStreaming(vb, 3, start, nullptr)), 1, 1);
  r->UnlockVb(vb);
  for (auto _ : state) {
    r->PushBlend(rend::BM_ALPHA);
    r->PushZbState(rend::ZB_READONLY);
    r->PushCull(rend::CULL_CCW);
    r->PushLighting(true);
    r->PushAmbient(0x00404040u);
    r->PushFog(true);
    r->PushTFactor(0xFF808080u);
    r->SetAlphaTest(32);
    r->SetToStream0(vb);
    r->DrawPrimitive(rend::PT_TRIANGLELIST, 0, 1);
    r->PopTFactor();
    r->PopFog();
    r->PopAmbient();
    r->PopLighting();
    r->PopCull();
    r->PopZbState();
    r->PopBlend();
    r->SetAlphaTest(0);
  }
  state.counters["changes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kChangesPerDraw), benchmark::Counter::kIsRate);
  r->ReleaseVb(vb);
  r->DecRef();
}

// The same changes, every one sent to the device layer and so to OpenGL.
void StateChangesUncached(benchmark::State& state) {
  d3d::Direct3D* d3d = d3d::Direct3D::Create();
  d3d::PresentParameters params;
  params.BackBufferWidth = params.BackBufferHeight = kSize;
  params.BackBufferFormat = d3d::FMT_X8R8G8B8;
  params.Windowed = 1;
  params.EnableAutoDepthStencil = 1;
  params.AutoDepthStencilFormat = d3d::FMT_D24S8;
  d3d::Device* device = nullptr;
  if (!d3d || d3d->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, d3d::CREATE_HARDWARE_VERTEXPROCESSING, &params, &device)) {
    std::abort();
  }
  d3d::VertexBuffer* vb = nullptr;
  device->CreateVertexBuffer(sizeof(Vertex) * 3, d3d::USAGE_DYNAMIC, 0x42, d3d::POOL_DEFAULT, &vb);
  void* data = nullptr;
  vb->Lock(0, 0, &data, d3d::LOCK_DISCARD);
  FillBatch(static_cast<Vertex*>(data), 1, 1);
  vb->Unlock();
  device->SetFVF(0x42);
  device->SetStreamSource(0, vb, 0, sizeof(Vertex));
  const uint32_t on[] = {d3d::RS_ALPHABLENDENABLE, d3d::RS_ZWRITEENABLE, d3d::RS_CULLMODE, d3d::RS_LIGHTING,
                         d3d::RS_AMBIENT,          d3d::RS_FOGENABLE,    d3d::RS_TEXTUREFACTOR, d3d::RS_ALPHATESTENABLE};
  for (auto _ : state) {
    for (uint32_t s : on) device->SetRenderState(s, s == d3d::RS_CULLMODE ? d3d::CULL_CCW : 1u);
    device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1);
    for (uint32_t s : on) device->SetRenderState(s, s == d3d::RS_CULLMODE ? d3d::CULL_NONE : 0u);
  }
  state.counters["changes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kChangesPerDraw), benchmark::Counter::kIsRate);
  vb->Release();
  device->Release();
  d3d->Release();
}

}  // namespace

BENCHMARK(DrawCalls)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(StateChangesCached);
BENCHMARK(StateChangesUncached);
BENCHMARK_MAIN();
