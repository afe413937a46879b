#pragma once
// What the particle tests share: a host on a FakeRenderer with the application's world stream
// and a quad batch that keeps every quad, files served from a pack held in memory, and PS
// documents built from a few attribute lists.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "engine/app/Vertex2D.h"
#include "engine/items/ItemServerHost.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ParticleSystem.h"
#include "support/FakeRenderer.h"
#include "tools/gdppack/GdpWriter.h"

namespace particle_tests {

class ParticleTestHost final : public ItemServerHost {
 public:
  ParticleTestHost() {
    m_stream = m_renderer.AddVb(rend::VT_PCT, 131072 / 24, 1);
    m_renderer.ClearCalls();
    SetItemServerHost(this);
  }
  ~ParticleTestHost() override { SetItemServerHost(nullptr); }
  ParticleTestHost(const ParticleTestHost&) = delete;
  ParticleTestHost& operator=(const ParticleTestHost&) = delete;

  IRenderer* GetRenderer() override { return &m_renderer; }
  uint32_t AddProfiler(const CStr& name) override {
    m_profilers.push_back(name.c_str());
    return kNoProfiler;
  }
  Profiler* GetProfiler(uint32_t) override { return nullptr; }
  void DrawLine3D(const CVector&, const CVector&, uint32_t) override {}
  rend::VbHandle GetWorldStream() override { return m_stream; }
  void BeginWorldQuads() override {
    ++m_begins;
    m_pending.clear();
  }
  WorldVertex* AllocWorldQuad() override {
    m_pending.resize(m_pending.size() + 4);
    return &m_pending[m_pending.size() - 4];
  }
  void FlushWorldQuads() override {
    ++m_flushes;
    m_quads.insert(m_quads.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
  }

  FakeRenderer m_renderer;
  rend::VbHandle m_stream = rend::INVALID_HANDLE;
  std::vector<std::string> m_profilers;
  std::vector<WorldVertex> m_pending;
  std::vector<WorldVertex> m_quads;  // four vertices a quad, as flushed
  int m_begins = 0;
  int m_flushes = 0;
};

// The Kernel's file system then holds these files and nothing else.
inline void ServeFiles(const std::map<std::string, std::string>& files) {
  gdp::GdpWriter pack;
  for (const auto& [name, bytes] : files) pack.Add(name, bytes, gdp::Storage::Plain);
  FileSystem& fileSystem = *Kernel::Instance()->GetFileSystem();
  fileSystem.Clear();
  fileSystem.AddPack("particles.gdp", pack.Build());
}

// The attribute texts of one PS document's elements; what is left empty is written empty.
struct PsParts {
  std::string force = "Min=\"0 0 0\" Max=\"0 0 0\"";
  std::string emitter =
      "ParticleAgeMin=\"1\" ParticleAgeMax=\"1\" MaxParticles=\"200\" EmitAtPeriod=\"10\" Phase=\"0\" "
      "EmitLength=\"1\" RepeatPeriod=\"1\"";
  std::string render = "ScaleParts=\"1\" TrailType=\"0\"";
  std::string mesh = "Points=\"4\" Radius=\"0\"";
  std::string colours;  // "k:0=..." attributes
  std::string sizes;
  std::string extra;    // elements after Mesh
};

inline std::string PsDocument(const PsParts& parts) {
  return "<PSEditor><PS Name=\"Test\"><Force " + parts.force + "/><Emitter " + parts.emitter + "/><Keys><Color " +
         parts.colours + "/><Size " + parts.sizes + "/></Keys><Render " + parts.render + "/><Mesh " + parts.mesh +
         "/>" + parts.extra + "</PS></PSEditor>";
}

// Loads a definition from the document, served as "test.xml"; false when Load refused it.
inline bool LoadDefinition(ParticleSystem& definition, const std::string& document) {
  ServeFiles({{"test.xml", document}});
  return definition.Load("test.xml") == 1;
}

// Live particles in live-list order.
inline std::vector<const Particle*> LiveParticles(const ParticleInstance& instance) {
  std::vector<const Particle*> live;
  for (const Particle* p = instance.m_live; p; p = p->next) live.push_back(p);
  return live;
}

}  // namespace particle_tests
