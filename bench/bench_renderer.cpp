// The renderer plug-in, loaded as the game loads it, on the headless video driver: draw calls
// of small streamed batches through IRenderer against the same work done with OpenGL alone on
// the plug-in's own context, and render-state changes with the state cache (through
// IRenderer) against the same changes sent straight to the device layer.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "brantor/TestHooks.h"
#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "platform/d3d/Buffers.h"
#include "platform/d3d/Device.h"
#include "platform/d3d/Direct3D.h"
#include "platform/d3d/TestControl.h"

namespace {

constexpr int kSize = 256;
constexpr int kRingVertices = 8192;

struct Vertex {  // rend::VT_PC
  float x, y, z;
  uint32_t color;
};

CreateIRendererFunc g_create = nullptr;
d3d::TestControl* g_pluginControl = nullptr;

void LoadPlugin() {
  if (g_create) return;
  void* library = dlopen(BRANTEL_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", BRANTEL_PATH, dlerror());
    std::abort();
  }
  g_create = reinterpret_cast<CreateIRendererFunc>(dlsym(library, "createIRenderer"));
  auto hooks = reinterpret_cast<BrantelTestHooksFunc>(dlsym(library, "brantelTestHooks"));
  if (!g_create || !hooks) std::abort();
  g_pluginControl = hooks()->control;
}

// State changes that reached the device layer, and the OpenGL calls they cost: what a cache
// saves is measured by what is really sent, never by what was asked for.
void ReportChanges(benchmark::State& state, const d3d::CallCounters& before, const d3d::CallCounters& after) {
  const auto sent = [](const d3d::CallCounters& c) { return c.renderStates + c.stageStates + c.samplerStates; };
  const double changes = static_cast<double>(sent(after) - sent(before));
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["changes/s"] = benchmark::Counter(changes, benchmark::Counter::kIsRate);
  state.counters["changes/iteration"] = changes / iterations;
  state.counters["glCalls/iteration"] = static_cast<double>(after.glStateCalls - before.glStateCalls) / iterations;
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
// cost per call shows. They are drawn unlit, in their vertex colours.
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
  r->PushLighting(false);
  rend::VbHandle vb = r->AddVb(rend::VT_PC, kRingVertices, 0x200);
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

// A program that only places the vertices and passes their colour on, the simplest that draws
// the picture of the plug-in's unlit batches: with it, the raw batches show what the
// fixed-function program itself costs per vertex and per pixel.
GLuint PassThroughProgram() {
  static const char* const kVertex = R"GLSL(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aDiffuse;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPosition, 1.0);
  vColor = aDiffuse;
})GLSL";
  static const char* const kFragment = R"GLSL(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; })GLSL";
  const GLuint program = glCreateProgram();
  for (const auto& [kind, source] : {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}}) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) std::abort();
  return program;
}

// The same batches with OpenGL alone, as a program written for it would stream them: a ring
// in one buffer, orphaned when it starts again, each batch written straight into the mapped
// range without waiting for the draws that read the rest. It runs on the plug-in's context
// with the plug-in's states, set by one draw through the plug-in first, and with the
// plug-in's program unless told to use the pass-through one.
void RawGlDraws(benchmark::State& state, bool passThrough) {
  const int triangles = static_cast<int>(state.range(0));
  IRenderer* r = MakeRenderer();
  r->PushLighting(false);
  rend::VbHandle vb = r->AddVb(rend::VT_PC, kRingVertices, 0x200);
  int start = 0;
  FillBatch(static_cast<Vertex*>(r->LockVbStreaming(vb, 3, start, nullptr)), 1, 0);
  r->UnlockVb(vb);
  r->SetToStream0(vb);
  r->DrawPrimitive(rend::PT_TRIANGLELIST, 0, 1);
  GLint pluginProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &pluginProgram);
  const GLuint program = passThrough ? PassThroughProgram() : 0;
  if (program) glUseProgram(program);
  constexpr GLsizeiptr kRingBytes = sizeof(Vertex) * kRingVertices;
  constexpr GLuint kPosition = 0, kDiffuse = 2;  // the plug-in program's attribute slots
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_DYNAMIC_DRAW);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glVertexAttribPointer(kDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  const int count = triangles * 3;
  int cursor = 0, seed = 0;
  for (auto _ : state) {
    const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (cursor + count > kRingVertices) {
      glBufferData(GL_ARRAY_BUFFER, kRingBytes, nullptr, GL_DYNAMIC_DRAW);
      cursor = 0;
    }
    void* data = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(cursor * sizeof(Vertex)),
                                  static_cast<GLsizeiptr>(count * sizeof(Vertex)), access);
    FillBatch(static_cast<Vertex*>(data), triangles, ++seed);
    glUnmapBuffer(GL_ARRAY_BUFFER);
    glDrawArrays(GL_TRIANGLES, cursor, count);
    cursor += count;
  }
  state.counters["draws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  glDeleteBuffers(1, &buffer);
  if (program) {
    glUseProgram(static_cast<GLuint>(pluginProgram));
    glDeleteProgram(program);
  }
  r->ReleaseVb(vb);
  r->DecRef();
}

void DrawCallsRawGl(benchmark::State& state) { RawGlDraws(state, false); }
void DrawCallsRawGlPassThrough(benchmark::State& state) { RawGlDraws(state, true); }

// The push and pop pattern of a drawing pass: eight states changed for one draw and back for
// the next, so every change is really sent (a pop undone by the next push before any draw
// would never reach the device, and the cache would have nothing to do).

void StateChangesCached(benchmark::State& state) {
  IRenderer* r = MakeRenderer();
  rend::VbHandle vb = r->AddVb(rend::VT_PC, 8192, 0x200);
  int start = 0;
  FillBatch(static_cast<Vertex*>(r->LockVbStreaming(vb, 3, start, nullptr)), 1, 1);
  r->UnlockVb(vb);
  const d3d::CallCounters before = g_pluginControl->counters;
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
    r->DrawPrimitive(rend::PT_TRIANGLELIST, 0, 1);
  }
  ReportChanges(state, before, g_pluginControl->counters);
  r->ReleaseVb(vb);
  r->DecRef();
}

// A device of the layer itself, with one triangle ready to draw.
struct LayerDevice {
  LayerDevice() {
    d3d::PresentParameters params;
    params.BackBufferWidth = params.BackBufferHeight = kSize;
    params.BackBufferFormat = d3d::FMT_X8R8G8B8;
    params.Windowed = 1;
    params.EnableAutoDepthStencil = 1;
    params.AutoDepthStencilFormat = d3d::FMT_D24S8;
    if (!d3d || d3d->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, d3d::CREATE_HARDWARE_VERTEXPROCESSING, &params, &device)) {
      std::abort();
    }
    device->CreateVertexBuffer(sizeof(Vertex) * 3, d3d::USAGE_DYNAMIC, 0x42, d3d::POOL_DEFAULT, &vb);
    void* data = nullptr;
    vb->Lock(0, 0, &data, d3d::LOCK_DISCARD);
    FillBatch(static_cast<Vertex*>(data), 1, 1);
    vb->Unlock();
    device->SetFVF(0x42);
    device->SetStreamSource(0, vb, 0, sizeof(Vertex));
  }
  ~LayerDevice() {
    vb->Release();
    device->Release();
    d3d->Release();
  }
  LayerDevice(const LayerDevice&) = delete;
  LayerDevice& operator=(const LayerDevice&) = delete;

  d3d::Direct3D* d3d = d3d::Direct3D::Create();
  d3d::Device* device = nullptr;
  d3d::VertexBuffer* vb = nullptr;
};

// The same changes, every one sent to the device layer and so to OpenGL.
void StateChangesUncached(benchmark::State& state) {
  LayerDevice layer;
  d3d::Device* device = layer.device;
  const uint32_t on[] = {d3d::RS_ALPHABLENDENABLE, d3d::RS_ZWRITEENABLE, d3d::RS_CULLMODE, d3d::RS_LIGHTING,
                         d3d::RS_AMBIENT,          d3d::RS_FOGENABLE,    d3d::RS_TEXTUREFACTOR, d3d::RS_ALPHATESTENABLE};
  const d3d::CallCounters before = d3d::Testing().counters;
  for (auto _ : state) {
    for (uint32_t s : on) device->SetRenderState(s, s == d3d::RS_CULLMODE ? d3d::CULL_CCW : 1u);
    device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1);
    for (uint32_t s : on) device->SetRenderState(s, s == d3d::RS_CULLMODE ? d3d::CULL_NONE : 0u);
    device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1);
  }
  ReportChanges(state, before, d3d::Testing().counters);
}

// Nodes of a scene drawn unlit, each under its own world matrix, with lights enabled for
// other passes: what a node costs in OpenGL calls.
void NodeDrawsUnlit(benchmark::State& state) {
  LayerDevice layer;
  d3d::Device* device = layer.device;
  for (uint32_t i = 0; i < 4; ++i) device->LightEnable(i, 1);
  device->SetRenderState(d3d::RS_LIGHTING, 0);
  d3d::Matrix world;
  const uint64_t before = d3d::Testing().counters.glStateCalls;
  for (auto _ : state) {
    world.m[12] = world.m[12] > 0.5f ? 0.0f : world.m[12] + 0.01f;
    device->SetTransform(d3d::TS_WORLD, world);
    device->DrawPrimitive(d3d::PT_TRIANGLELIST, 0, 1);
  }
  state.counters["glCalls/draw"] = static_cast<double>(d3d::Testing().counters.glStateCalls - before) /
                                   static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}  // namespace

// Real time: the driver rasterizes on threads of its own, and a wait for them is a cost too.
BENCHMARK(DrawCalls)->Arg(1)->Arg(8)->Arg(64)->UseRealTime();
BENCHMARK(DrawCallsRawGl)->Arg(1)->Arg(8)->Arg(64)->UseRealTime();
BENCHMARK(DrawCallsRawGlPassThrough)->Arg(1)->Arg(8)->Arg(64)->UseRealTime();
BENCHMARK(StateChangesCached);
BENCHMARK(StateChangesUncached);
BENCHMARK(NodeDrawsUnlit);
BENCHMARK_MAIN();
