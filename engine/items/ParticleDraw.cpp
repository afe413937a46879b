// ParticleSystem: drawing an instance in its draw mode.

#include <cmath>

#include "core/Assert.h"
#include "engine/app/Vertex2D.h"
#include "engine/items/GSModel.h"
#include "engine/items/ItemServerHost.h"
#include "engine/items/ParticleInstance.h"
#include "engine/items/ParticleSystem.h"

namespace {

constexpr float kTinySquared = 0.00001f;
// The application's world stream holds 128 KiB of 24-byte vertices: a larger mesh is skipped.
constexpr int32_t kStreamVertices = 131072 / static_cast<int32_t>(sizeof(WorldVertex));
// Renderer blend modes: 15 adds the source, 17 adds it weighted by one minus its colour.
constexpr auto kAddBlend = static_cast<rend::BlendMode>(15);
constexpr auto kSoftAddBlend = static_cast<rend::BlendMode>(17);

// The side of the previous trail segment, for the next one that continues it.
CVector g_savedSide;

CVector Normalised(const CVector& v) {
  const float squared = dot(v, v);
  // Written as a negated comparison so that a NaN length also yields the zero vector.
  if (!(squared > kTinySquared)) return CVector();
  return v * (1.0f / std::sqrt(squared));
}

WorldVertex Vertex(const CVector& p, uint32_t colour, float u, float v) { return WorldVertex{p.x, p.y, p.z, colour, u, v}; }

// Returns null when there is no stream, nothing to write, or more than 5461 vertices (131072 /
// 24); the caller must then leave without calling DrawStream, which unlocks. On success start
// receives the place of the locked range.
WorldVertex* LockStream(IRenderer& renderer, rend::VbHandle stream, int32_t count, int& start) {
  if (stream < 0 || count <= 0 || count > kStreamVertices) return nullptr;
  return static_cast<WorldVertex*>(renderer.LockVbStreaming(stream, count, start, nullptr));
}

// The vertex writers write the live list's particles into a lock sized by the live count, and
// never more: a list that holds another number than its count is a broken instance.
void CheckWrittenCount(int32_t written, int32_t count) {
  if (written != count) vok::AssertFailed("uint( j ) == parts->m_numParticles", __FILE__, __LINE__);
}

// Ends the lock LockStream took and only then draws. The index buffers count from 0 for every
// batch, so start is passed as the base that moves them to the vertices just written.
void DrawStream(IRenderer& renderer, rend::VbHandle stream, rend::IbHandle ib, int start, rend::PrimType type,
                unsigned vertices, unsigned primitives) {
  renderer.UnlockVb(stream);
  renderer.SetToStream0(stream);
  renderer.SetIndices(ib, start);
  renderer.DrawIndexedPrimitive(type, 0, vertices, 0, primitives);
}

}  // namespace

// Builds one quad from a to b, widened at each end at right angles to both the segment and the
// line from the eye, so that its broad face turns to the viewer. A continued segment starts with
// the side its predecessor ended on, which closes the joint; the segments of one trail must
// therefore come in order, the first with continued false.
void DrawTrailSegment(const CVector& originA, const CVector& originB, const CVector& a, const CVector& b, float widthA,
                      float widthB, uint32_t colourA, uint32_t colourB, const CVector& eye, float uA, float vA, float uB,
                      float vB, bool continued) {
  const CVector d = b - a;
  const CVector sideB = Normalised(CVector::Cross(d, originB - eye)) * widthB;
  // Reads g_savedSide before the next line overwrites it. The saved side still contains the old
  // width, so it is normalised again before widthA is applied.
  const CVector sideA = Normalised(continued ? g_savedSide : CVector::Cross(d, originA - eye)) * widthA;
  g_savedSide = sideB;
  ItemServerHost* host = GetItemServerHost();
  WorldVertex* quad = host ? host->AllocWorldQuad() : nullptr;
  if (!quad) return;
  quad[0] = Vertex(a - sideA, colourA, uA, vA);
  quad[1] = Vertex(a + sideA, colourA, uB, vA);
  quad[2] = Vertex(b + sideB, colourB, uB, vB);
  quad[3] = Vertex(b - sideB, colourB, uA, vB);
}

// With m_updateXForm positions are in the node's space and take the whole matrix; without it they
// are only shifted by the origin stored at birth.
CVector ParticleSystem::WorldPoint(const CMatrix& world, const Particle& particle) const {
  return m_updateXForm ? world.TransformPoint(particle.state.position) : particle.state.position + particle.state.origin;
}

// Sets up matrix, blending, texture and culling, then hands over to the writer of the draw mode.
// The instance is marked active before any early return, because Step does nothing while m_active
// is 0.
void ParticleSystem::Draw(const CMatrix& world, ParticleInstance& instance) {
  IRenderer* renderer = ItemRenderer();
  m_nodeMatrix = world;
  instance.m_active = 1;
  if (!renderer) return;
  const CVector eye = renderer->MatGetOrgInv();
  if (instance.m_delayElapsed < instance.m_startDelay) return;
  // An emitter mesh has no particles, as Step only advances its time, so an empty live list does
  // not stop it.
  if (instance.m_numParticles == 0 && m_trailType != PDM_EMITTER_MESH) return;
  // Ground decals need the game client's world, which this program does not have: such
  // effects draw as flat quads.
  if (m_trailType == PDM_GROUND_DECALS) m_trailType = PDM_FLAT_QUADS;
  // Trails and ribbons put their points through the world matrix themselves; pushing it as well
  // would apply the node twice.
  const bool pushed = m_updateXForm && m_trailType != PDM_TRAILS && m_trailType != PDM_RIBBON;
  if (pushed) renderer->MatPush(world);
  CVector right;
  CVector up;
  CVector third;
  // Read after the push, so that the axes of facing quads fit the space their positions are given
  // in.
  renderer->MatGetBasis(right, up, third);
  renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_MODULATE);
  if (m_blendMode == PB_ADD) {
    renderer->SetAlphaTest(0);
    renderer->SetBlend(kAddBlend, false);
  } else if (m_blendMode == PB_SOFT_ADD) {
    renderer->SetAlphaTest(0);
    renderer->SetBlend(kSoftAddBlend, false);
  } else if (m_blendMode == PB_ALPHA_TEST) {
    renderer->SetAlphaTest(1);
    renderer->SetBlend(rend::BM_ALPHA, false);
  }
  renderer->SetTexture(0, m_texture, instance.m_randomPhase);
  renderer->SetCull(rend::CULL_CW, false);
  switch (m_trailType) {
    case PDM_FACING_QUADS: {
      // The corner order has to match us and vs in DrawQuads and the index pattern 0 1 2, 2 3 0.
      // Each corner is one unit from the centre along both axes, so size is half a side.
      const CVector corners[4] = {-up - right, -up + right, up + right, up - right};
      DrawQuads(*renderer, instance, corners);
      break;
    }
    case PDM_FLAT_QUADS: {
      // The square from (-1, -1) to (1, 1) turned about z. At angle 0 the first corner is (-1,
      // -1); at a quarter turn, with s = 1 and c = 0, it is (1, -1).
      const float s = std::sin(instance.m_spriteAngle);
      const float c = std::cos(instance.m_spriteAngle);
      const CVector corners[4] = {CVector(s - c, -s - c, 0.0f), CVector(-s - c, c - s, 0.0f), CVector(c - s, s + c, 0.0f),
                                  CVector(c + s, s - c, 0.0f)};
      DrawQuads(*renderer, instance, corners);
      break;
    }
    case PDM_STRIPS:
    case PDM_CURTAINS:
      DrawStrips(*renderer, instance);
      break;
    case PDM_EMITTER_MESH:
      DrawEmitterMesh(*renderer, instance);
      break;
    case PDM_MODELS:
      DrawModels(*renderer, instance);
      break;
    case PDM_LINES:
      DrawLines(*renderer, instance);
      break;
    case PDM_TRAILS:
      DrawTrails(world, instance, eye);
      break;
    case PDM_RIBBON:
      DrawRibbon(world, instance, eye);
      break;
    default:
      break;
  }
  if (pushed) renderer->MatPop(false);
}

// Expands each sprite into four vertices. It reads the m_sprites copy, so what is drawn is the
// state the last Step left. Above 1365 particles (5461 / 4) the lock is refused and nothing is
// drawn.
void ParticleSystem::DrawQuads(IRenderer& renderer, const ParticleInstance& instance, const CVector corners[4]) {
  ItemServerHost* host = GetItemServerHost();
  const rend::VbHandle stream = host ? host->GetWorldStream() : rend::INVALID_HANDLE;
  const int32_t count = instance.m_numParticles;
  int start = 0;
  WorldVertex* v = LockStream(renderer, stream, count * 4, start);
  if (!v) return;
  const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const float vs[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  const int32_t listed = static_cast<int32_t>(instance.m_sprites.size());
  for (int32_t j = 0; j < listed && j < count; ++j) {
    const ParticleSprite& sprite = instance.m_sprites[static_cast<std::size_t>(j)];
    const CVector p = DrawPosition(sprite.position, sprite.origin);
    for (int k = 0; k < 4; ++k) *v++ = Vertex(p + corners[k] * sprite.size, sprite.colour, us[k], vs[k]);
  }
  CheckWrittenCount(listed, count);
  DrawStream(renderer, stream, instance.m_ib, start, rend::PT_TRIANGLELIST, static_cast<unsigned>(count * 4),
             static_cast<unsigned>(count * 2));
}

// Writes two vertices per particle, a head and a tail, and draws them as one connected strip, so
// the order of the live list is the order of the strip. Four particles give 8 vertices and 6
// triangles.
void ParticleSystem::DrawStrips(IRenderer& renderer, ParticleInstance& instance) {
  ItemServerHost* host = GetItemServerHost();
  const rend::VbHandle stream = host ? host->GetWorldStream() : rend::INVALID_HANDLE;
  renderer.SetCull(rend::CULL_NONE, false);
  const int32_t count = instance.m_numParticles;
  int start = 0;
  // Four spare vertices, because the texture coordinates are written four at a time and can run
  // past the vertices drawn: with 3 particles 6 are drawn, but pass 1 fills numbers 4 to 7.
  WorldVertex* v = LockStream(renderer, stream, count * 2 + 4, start);
  if (!v) return;
  int32_t j = 0;
  for (const Particle* particle = instance.m_live; particle; particle = particle->next, ++j) {
    // Keeps counting without writing, so that CheckWrittenCount sees the list's real length.
    if (j >= count) continue;
    const ParticleState& s = particle->state;
    const CVector head = DrawPosition(s.position, s.origin);
    CVector tail = s.spawnPosition;
    if (m_trailType == PDM_CURTAINS) {
      // A curtain ends at the height of the node: z 0 in its own space, or the origin's z in world
      // space.
      tail = m_updateXForm ? CVector(s.position.x, s.position.y, 0.0f)
                           : CVector(s.position.x + s.origin.x, s.position.y + s.origin.y, s.origin.z);
    }
    WorldVertex& a = v[2 * j];
    WorldVertex& b = v[2 * j + 1];
    a.x = head.x, a.y = head.y, a.z = head.z, a.colour = s.colour;
    b.x = tail.x, b.y = tail.y, b.z = tail.z, b.colour = s.colour;
    // The strip's texture runs along it in the first half of the passes: vertex 4j + 3
    // stays below 2 * count + 4.
    if (4 * j >= 2 * count) continue;
    // Without tiling, 4 particles give vertices 0 to 3 a u from 0 to 0.25 and vertices 4 to 7 a u
    // from 0.25 to 0.5; with tiling, each group of four takes the whole texture.
    const float lo = m_texTiling != 0.0f ? 0.0f : static_cast<float>(j) / static_cast<float>(count);
    const float hi = m_texTiling != 0.0f ? 1.0f : static_cast<float>(j + 1) / static_cast<float>(count);
    const float uvs[4][2] = {{lo, 1.0f}, {lo, 0.0f}, {hi, 1.0f}, {hi, 0.0f}};
    for (int k = 0; k < 4; ++k) {
      v[4 * j + k].u = uvs[k][0];
      v[4 * j + k].v = uvs[k][1];
    }
  }
  CheckWrittenCount(j, count);
  DrawStream(renderer, stream, instance.m_ib, start, rend::PT_TRIANGLESTRIP, static_cast<unsigned>(count * 2),
             static_cast<unsigned>(count * 2 - 2));
  instance.m_spriteAngle += m_spriteAngle;
}

// Draws the emitter's meshes themselves, coloured by how far the instance is through its reset
// time. Step only adds to m_time in this mode, so the restart at the end of the reset time happens
// here.
void ParticleSystem::DrawEmitterMesh(IRenderer& renderer, ParticleInstance& instance) {
  bool faces = false;
  for (const ParticleEmitterMesh& mesh : instance.m_meshes) faces = faces || (mesh.faceCount > 0 && mesh.faces);
  if (!faces) return;
  ItemServerHost* host = GetItemServerHost();
  const rend::VbHandle stream = host ? host->GetWorldStream() : rend::INVALID_HANDLE;
  renderer.SetCull(rend::CULL_NONE, false);
  if (m_resetTime != 0.0f && (instance.m_time > m_resetTime || instance.m_time == 0.0f)) Restart(instance);
  // With no reset time there is no fraction of it: the first key colours the mesh.
  const float fraction = m_resetTime != 0.0f ? instance.m_time / m_resetTime : 0.0f;
  const uint32_t colour = KeyColour(fraction, 1.0f);
  // Covers an effect without a reset time, which does not pass through Restart here, and a mesh
  // list whose length has changed.
  if (instance.m_meshIbs.size() != instance.m_meshes.size()) WriteMeshIndexes(renderer, instance);
  for (std::size_t m = 0; m < instance.m_meshes.size(); ++m) {
    const ParticleEmitterMesh& mesh = instance.m_meshes[m];
    if (!mesh.points || !mesh.faces || mesh.faceCount <= 0 || instance.m_meshIbs[m] < 0) continue;
    int start = 0;
    WorldVertex* v = LockStream(renderer, stream, mesh.pointCount, start);
    if (!v) continue;
    for (int32_t i = 0; i < mesh.pointCount; ++i) {
      const ParticleEmitterPoint& point = mesh.points[i];
      v[i] = Vertex(point.position, colour, point.u, point.v);
    }
    if (mesh.transform) renderer.MatPush(*mesh.transform);
    DrawStream(renderer, stream, instance.m_meshIbs[m], start, rend::PT_TRIANGLELIST,
               static_cast<unsigned>(mesh.pointCount), static_cast<unsigned>(mesh.faceCount));
    if (mesh.transform) renderer.MatPop(false);
  }
}

// Draws the mesh once per live particle, turned by its velocity. d is the flight direction, s is
// at right angles to it and to the y axis, and t to both; elements 12 to 14 of the frame hold the
// place.
void ParticleSystem::DrawModels(IRenderer& renderer, const ParticleInstance& instance) {
  if (!m_mesh) return;
  renderer.SetCull(rend::CULL_CCW, false);
  for (const Particle* particle = instance.m_live; particle; particle = particle->next) {
    const CVector d = Normalised(particle->state.velocity);
    const CVector s = Normalised(CVector::Cross(CVector(0.0f, 1.0f, 0.0f), d));
    const CVector t = CVector::Cross(d, s);
    const CVector p = DrawPosition(particle->state.position, particle->state.origin);
    CMatrix frame;
    const float rows[16] = {s.x, t.x, d.x, 0.0f, s.y, t.y, d.y, 0.0f, s.z, t.z, d.z, 0.0f, p.x, p.y, p.z, 1.0f};
    for (int i = 0; i < 16; ++i) frame.m[i] = rows[i];
    renderer.MatPush(frame);
    renderer.SetToStream0(m_meshVb);
    renderer.SetIndices(m_meshIb, 0);
    const float size = particle->state.size;
    const CMatrix scale = CMatrix::Scaling(size, size, size);
    m_mesh->Draw(&scale, 1.0f);
    renderer.MatPop(false);
  }
}

// Each particle becomes a line along z, as long as its size. The second vertex has colour 0, so
// the line fades out towards that end.
void ParticleSystem::DrawLines(IRenderer& renderer, const ParticleInstance& instance) {
  ItemServerHost* host = GetItemServerHost();
  const rend::VbHandle stream = host ? host->GetWorldStream() : rend::INVALID_HANDLE;
  // Takes away the texture Draw has set, so that lines show their vertex colours alone.
  renderer.SetTexture(0, rend::INVALID_HANDLE, -1.0);
  const int32_t count = instance.m_numParticles;
  int start = 0;
  WorldVertex* v = LockStream(renderer, stream, count * 2, start);
  if (!v) return;
  const int32_t listed = static_cast<int32_t>(instance.m_sprites.size());
  for (int32_t j = 0; j < listed && j < count; ++j) {
    const ParticleSprite& s = instance.m_sprites[static_cast<std::size_t>(j)];
    *v++ = Vertex(s.position, s.colour, 0.0f, 0.0f);
    *v++ = Vertex(s.position + CVector(0.0f, 0.0f, s.size), 0, 0.0f, 1.0f);
  }
  CheckWrittenCount(listed, count);
  DrawStream(renderer, stream, instance.m_ib, start, rend::PT_LINELIST, static_cast<unsigned>(count * 2),
             static_cast<unsigned>(count));
}

// Links the snapshots below trailSlot, from the newest to the oldest, starting at the particle
// itself. With slot 0 there are none below it, and the particle draws no trail.
void ParticleSystem::DrawTrails(const CMatrix& world, const ParticleInstance& instance, const CVector& eye) {
  ItemServerHost* host = GetItemServerHost();
  if (!host) return;
  for (const Particle* particle : instance.m_drawList) {
    host->BeginWorldQuads();
    const int32_t k = particle->trailSlot;
    if (k < 1 || !particle->trail) continue;
    const ParticleState& s = particle->state;
    if (m_trailLen == 10) {
      // A streak from the particle back to where it was born.
      const CVector a = world.TransformPoint(s.position);
      const CVector b = world.TransformPoint(s.spawnPosition);
      const CVector side = Normalised(CVector::Cross(b - a, s.origin - eye)) * s.size;
      if (WorldVertex* quad = host->AllocWorldQuad()) {
        quad[0] = Vertex(a - side, s.colour, 0.0f, 0.0f);
        quad[1] = Vertex(a + side, s.colour, 1.0f, 0.0f);
        quad[2] = Vertex(b + side, s.colour, 1.0f, 1.0f);
        quad[3] = Vertex(b - side, s.colour, 0.0f, 1.0f);
      }
    } else {
      // With k = 3 inc is 0.25, and the three segments run from v 1.25 to 1, 1 to 0.75 and 0.75 to
      // 0.5.
      const float inc = 1.0f / static_cast<float>(k + 1);
      float v = 1.0f;
      ParticleState u = s;
      const auto point = [&](const ParticleState& x) {
        return m_updateXForm ? world.TransformPoint(x.position) : x.position + x.origin;
      };
      for (int32_t j = 0; j < k; ++j) {
        const ParticleState& snapshot = particle->trail->snapshots[k - 1 - j];
        // A z of exactly 0 is taken as an unfilled slot. Skipping it leaves u where it was, so the
        // next filled snapshot is joined across the gap, while v still moves on.
        if (snapshot.position.z != 0.0f && u.position.z != 0.0f) {
          u.colour = s.colour;
          DrawTrailSegment(u.origin, snapshot.origin, point(u), point(snapshot), u.size, snapshot.size, u.colour,
                           snapshot.colour, eye, 0.0f, v + inc, 1.0f, v, j > 0);
          u = snapshot;
        }
        v -= inc;
      }
    }
    host->FlushWorldQuads();
  }
}

// Joins neighbours in the draw list into one band, from the youngest particle towards older ones.
// It needs 3 particles and draws two segments fewer than there are particles: with 5 it links 0-1,
// 1-2 and 2-3. Without tiling the last segment ends in colour 0, so the band fades out.
void ParticleSystem::DrawRibbon(const CMatrix& world, const ParticleInstance& instance, const CVector& eye) {
  ItemServerHost* host = GetItemServerHost();
  if (!host) return;
  host->BeginWorldQuads();
  const int32_t count = static_cast<int32_t>(instance.m_drawList.size());
  if (count >= 3) {
    const float inc = 1.0f / static_cast<float>(count);
    // Brings the node's scale into the width, as the particle sizes do not contain it.
    const float width = std::sqrt(world.m[0] * world.m[0] + world.m[4] * world.m[4] + world.m[8] * world.m[8]);
    float v = 0.0f;
    for (int32_t i = 0; i <= count - 3; ++i) {
      const Particle& o = *instance.m_drawList[static_cast<std::size_t>(i)];
      const Particle& q = *instance.m_drawList[static_cast<std::size_t>(i + 1)];
      const CVector a = WorldPoint(world, o);
      const CVector b = WorldPoint(world, q);
      if (m_texTiling != 0.0f) {
        DrawTrailSegment(o.state.origin, q.state.origin, a, b, width * o.state.size, width * q.state.size,
                         o.state.colour, q.state.colour, eye, 0.0f, 0.0f, 1.0f, 1.0f, i != 0);
      } else {
        const uint32_t end = i == count - 3 ? 0u : q.state.colour;
        DrawTrailSegment(o.state.origin, q.state.origin, a, b, width * o.state.size, width * q.state.size,
                         o.state.colour, end, eye, 0.0f, v, 1.0f, v + inc, i != 0);
      }
      v += inc;
    }
  }
  host->FlushWorldQuads();
}
