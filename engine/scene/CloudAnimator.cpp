/*
 * Paints a moving cloud texture from three octaves of generated noise. Init sets the timing and
 * creates the vertex buffer and textures, and must run before Update, which divides by the periods
 * set there. Each Update scrolls the octave quads, streams them to the buffer, refills noise whose
 * period has run out, cross-fades two noise textures per octave into a target and composes the
 * targets into the cloud texture. Without a renderer only the quads scroll. Release gives the
 * device objects back.
 */
#include "engine/scene/CloudAnimator.h"

#include <array>
#include <cstring>
#include <utility>

#include "engine/app/vokApplication.h"

namespace {

// Four position floats, a 32-bit colour and two texture floats make 16 + 4 + 8 bytes. Update
// copies the quads raw into the buffer, so the layouts must agree.
static_assert(sizeof(CloudAnimator::QuadVertex) == 28, "vertex type 4 is 28 bytes");

// Added to v once per Update call, whatever dt is: 1000 calls move an octave by one whole texture.
constexpr float kScrollSteps[CloudAnimator::kOctaves] = {0.0f, -0.001f, 0.001f};
// Counted in the unit of Update's dt. The values differ, so the octaves do not refill in step.
constexpr int32_t kPeriods[CloudAnimator::kOctaves] = {7000, 5000, 4500};
constexpr uint32_t kQuadColour = 0xFFBEBEBEu;
// Room for four updates of three quads with six vertices each.
constexpr int kBufferVertices = 72;
// Seeds of the noise the textures start with.
constexpr int32_t kFirstSeedIn = 0;
constexpr int32_t kFirstSeedOut = -1;
constexpr unsigned kDynamicVb = 0x200;
constexpr unsigned kRenderTarget = 0;
constexpr unsigned kPlainTexture = 2;
// Blend modes: one, one (additive) and one, source colour.
constexpr auto kBlendAdd = static_cast<rend::BlendMode>(15);
constexpr auto kBlendOneSrcColour = static_cast<rend::BlendMode>(16);

// One byte per texel of the largest noise texture; the animators take turns on the main thread.
std::array<uint8_t, CloudAnimator::kCloudSide * CloudAnimator::kCloudSide> g_noise;

// (x, y, u, v) of an octave quad's two triangles over 256 x 256 pixels.
constexpr float kQuadCorners[CloudAnimator::kQuadVertices][4] = {
    {0, 0, 0, 0}, {256, 256, 1, 1}, {0, 256, 0, 1}, {0, 0, 0, 0}, {256, 0, 1, 0}, {256, 256, 1, 1},
};

// Repeats the level in all four bytes, so 128 gives 0x80808080. Levels must stay within 0 to 255
// or they would carry into the next byte.
uint32_t Grey(int level) { return static_cast<uint32_t>(level) * 0x01010101u; }

}  // namespace

CloudAnimator::CloudAnimator(vokApplication* application)
    : m_application(application), m_renderer(application ? application->GetRenderer() : nullptr) {}

// Wrapping 32-bit arithmetic; e / 2^30 lies in [0, 2), so the texel is in 0 ... 256 and 256
// (e = 0) keeps its low byte, 0.
uint8_t CloudAnimator::NoiseTexel(int32_t c) {
  // For c = 0, d is 0 and e is 1376312589; e / 2^30 is about 1.2818, value about 91.93 and the
  // texel 91.
  const uint32_t u = static_cast<uint32_t>(c);
  const uint32_t d = u ^ (u << 13);
  const uint32_t e = (d * (d * d * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
  const double value = (1.0 - static_cast<double>(e) / 1073741824.0 + 1.0) * 128.0;
  return static_cast<uint8_t>(static_cast<uint32_t>(value) & 0xFFu);
}

void CloudAnimator::WriteQuads() {
  for (int k = 0; k < kOctaves; ++k) {
    for (int i = 0; i < kQuadVertices; ++i) {
      const float* c = kQuadCorners[i];
      m_quads[k][i] = QuadVertex{c[0], c[1], 0.5f, 1.0f, kQuadColour, c[2], c[3]};
    }
  }
}

int CloudAnimator::Init() {
  for (int k = 0; k < kOctaves; ++k) {
    m_scrollSteps[k] = kScrollSteps[k];
    m_elapsed[k] = 0;
    m_periods[k] = kPeriods[k];
  }
  WriteQuads();
  if (!m_renderer) return 1;
  m_vb = m_renderer->AddVb(rend::VT_TRANSFORMED, kBufferVertices, kDynamicVb);
  for (int k = 0; k < kOctaves; ++k) {
    const int side = OctaveSide(k);
    m_noiseA[k] = m_renderer->AddDynamicTexture(side, side, kPlainTexture);
    m_noiseB[k] = m_renderer->AddDynamicTexture(side, side, kPlainTexture);
    m_octaveTargets[k] = m_renderer->AddDynamicTexture(side, side, kRenderTarget);
    // Noise from the start, so that the first seconds show clouds rather than whatever the
    // new textures hold; the first refill replaces the fading-out one.
    FillNoiseInto(m_noiseA[k], kFirstSeedIn);
    FillNoiseInto(m_noiseB[k], kFirstSeedOut);
  }
  m_cloudTexture = m_renderer->AddDynamicTexture(kCloudSide, kCloudSide, kRenderTarget);
  // A second name for the same handle, not a texture of its own; Release therefore clears it
  // without releasing it.
  m_cloudTextureCopy = m_cloudTexture;
  return 1;
}

void CloudAnimator::Update(int32_t dt) {
  for (int k = 0; k < kOctaves; ++k) {
    for (QuadVertex& vertex : m_quads[k]) vertex.v += m_scrollSteps[k];
  }
  if (!m_renderer) return;
  constexpr int kVertices = kOctaves * kQuadVertices;
  // m_startVertex receives the place of this update's vertices in the buffer, and Compose offsets
  // its draws by it.
  if (void* data = m_renderer->LockVbStreaming(m_vb, kVertices, m_startVertex, nullptr)) {
    std::memcpy(data, m_quads, sizeof(m_quads));
    m_renderer->UnlockVb(m_vb);
  }
  for (int k = 0; k < kOctaves; ++k) {
    if (m_elapsed[k] < m_periods[k]) continue;
    m_elapsed[k] = 0;
    // At the end of a period A carries nearly the full weight. The swap makes it the outgoing
    // texture, which restarts at full weight, and the new noise enters at weight 0, so the picture
    // does not jump.
    std::swap(m_noiseA[k], m_noiseB[k]);
    FillNoise(m_runningTime, k);
  }
  BlendOctave();
  Compose();
  // The clocks advance after drawing, so the first update after a refill shows only the outgoing
  // noise.
  for (int32_t& elapsed : m_elapsed) elapsed += dt;
  m_runningTime = static_cast<int32_t>(static_cast<uint32_t>(m_runningTime) + static_cast<uint32_t>(dt));
}

void CloudAnimator::FillNoise(int32_t seed, int octave) {
  if (octave < 0 || octave >= kOctaves) return;
  FillNoiseInto(m_noiseA[octave], seed);
}

void CloudAnimator::FillNoiseInto(rend::TexHandle texture, int32_t seed) {
  if (!m_renderer) return;
  int width = 0, height = 0;
  m_renderer->GetDims(texture, width, height);
  // A texture with more texels than the scratch array is left unfilled rather than overrunning it.
  if (width <= 0 || height <= 0 || static_cast<size_t>(width) * static_cast<size_t>(height) > g_noise.size()) return;
  uint8_t* texel = g_noise.data();
  for (int r = 0; r < height; ++r) {
    // Each row starts 57 further along the noise sequence than the one before, so texel 0 of a row
    // equals texel 57 of the previous row.
    uint32_t c = static_cast<uint32_t>(seed) * 131u + static_cast<uint32_t>(r) * 57u;
    for (int x = 0; x < width; ++x, ++c) *texel++ = NoiseTexel(static_cast<int32_t>(c));
  }
  m_renderer->UploadTexImage(texture, static_cast<unsigned>(width), static_cast<unsigned>(height), g_noise.data(),
                             rend::TDF_L8, 0);
}

void CloudAnimator::BlendOctave() {
  if (!m_renderer || !m_application) return;
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  m_renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  for (int k = 0; k < kOctaves; ++k) {
    const float side = static_cast<float>(OctaveSide(k));
    // The 64-bit product cannot overflow. Update has already reset finished periods, so a stays
    // below 255: 3500 of 7000 gives a = 127 and b = 128.
    const int a = static_cast<int>(static_cast<int64_t>(m_elapsed[k]) * 255 / m_periods[k]);
    const int b = 255 - a;
    if (!m_renderer->RenderToTexStart(m_octaveTargets[k], false)) continue;
    // The outgoing noise overwrites the old target and the incoming noise is added to it. The two
    // weights sum to 255, so the sum cannot exceed white.
    m_renderer->SetBlend(rend::BM_OFF, false);
    m_renderer->SetTexture(0, m_noiseB[k], -1.0);
    m_application->DrawStripQuad(0.0f, 0.0f, side, side, Grey(b));
    m_renderer->SetBlend(kBlendAdd, false);
    m_renderer->SetTexture(0, m_noiseA[k], -1.0);
    m_application->DrawStripQuad(0.0f, 0.0f, side, side, Grey(a));
    m_renderer->RenderToTexFinish();
  }
}

void CloudAnimator::Compose() {
  if (!m_renderer || !m_renderer->RenderToTexStart(m_cloudTexture, false)) return;
  m_renderer->SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  m_renderer->SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  m_renderer->SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  m_renderer->SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  m_renderer->PushBlend(rend::BM_OFF);
  m_renderer->SetToStream0(m_vb);
  const auto start = static_cast<unsigned>(m_startVertex);
  // The first octave is drawn without blending to replace the old contents. The next two give
  // source + destination x source: 0.5 over 0.5 becomes 0.75.
  m_renderer->SetTexture(0, m_octaveTargets[2], -1.0);
  m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, start + 2 * kQuadVertices, 2);
  m_renderer->SetBlend(kBlendOneSrcColour, false);
  m_renderer->SetTexture(0, m_octaveTargets[1], -1.0);
  m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, start + kQuadVertices, 2);
  m_renderer->SetTexture(0, m_octaveTargets[0], -1.0);
  m_renderer->DrawPrimitive(rend::PT_TRIANGLELIST, start, 2);
  m_renderer->PopBlend();
  m_renderer->RenderToTexFinish();
}

// Uses m_renderer unchecked, so the caller must have tested it. Resetting the handle makes a
// repeated release do nothing.
void CloudAnimator::ReleaseTexture(rend::TexHandle& texture) {
  if (texture != rend::INVALID_HANDLE) m_renderer->ReleaseTexture(texture);
  texture = rend::INVALID_HANDLE;
}

void CloudAnimator::Release() {
  if (!m_renderer) return;
  if (m_vb != rend::INVALID_HANDLE) m_renderer->ReleaseVb(m_vb);
  m_vb = rend::INVALID_HANDLE;
  for (int k = 0; k < kOctaves; ++k) {
    ReleaseTexture(m_noiseA[k]);
    ReleaseTexture(m_noiseB[k]);
    ReleaseTexture(m_octaveTargets[k]);
  }
  ReleaseTexture(m_cloudTexture);
  m_cloudTextureCopy = rend::INVALID_HANDLE;
}
