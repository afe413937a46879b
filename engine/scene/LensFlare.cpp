/*
 * Projects the sun to the screen and draws either its disc or its flare chain, blended additively
 * with the z buffer off. Draw first writes the screen position and the two on-screen flags;
 * DrawDisc and DrawFlares read them and therefore rely on being called from Draw. The flare path
 * traces rays for the hidden share of the sun and fades m_visibility toward it. Only m_visibility
 * and m_timeStamp carry meaning from one call to the next. All sprite sizes derive from one
 * length, a quarter of the viewport height times the size.
 */
#include "engine/scene/LensFlare.h"

#include <algorithm>
#include <cmath>

#include "core/IRenderer.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/FlareTextures.h"
#include "engine/scene/LineTracer.h"

namespace {

// Blend mode 15: one, one (additive).
constexpr auto kAdditive = static_cast<rend::BlendMode>(15);
constexpr float kMinSize = 0.1f;
constexpr float kMaxSize = 1.0f;
// The visibility reaches a new target within 1 / 0.002 = 500 ms.
constexpr float kFadePerMs = 0.002f;
constexpr float kOcclusionReach = 100000.0f;
// Below this strength even the brightest channel, 250, gives 250 / 255 = 0.98 and truncates to 0,
// so the flares would add nothing.
constexpr float kDimmest = 1.0f / 255.0f;
constexpr float kBrightestFlash = 0.5f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kGlowColour = 0xFF3F7F7Fu;
constexpr uint32_t kOpaque = 0xFF000000u;

struct FlareSprite {
  float position;  // along the line from the centre through the sun, in sun offsets
  float halfSize;  // in sun sizes
  float red, green, blue;
};

// A negative position lies across the centre from the sun: with the sun 100 pixels to the right,
// -0.7 puts the sprite 70 pixels to the left.
constexpr FlareSprite kSprites[kFlareCount] = {
    {1.2f, 1.0f, 150.0f, 150.0f, 150.0f}, {-0.7f, 0.5f, 200.0f, 200.0f, 250.0f},
    {-0.8f, 0.7f, 250.0f, 140.0f, 50.0f}, {-1.5f, 2.0f, 140.0f, 200.0f, 50.0f},
    {-0.5f, 0.5f, 250.0f, 140.0f, 50.0f}, {-0.3f, 0.3f, 250.0f, 140.0f, 50.0f},
};

// The square of the half-size around (x, y) overlaps the viewport.
bool SquareOnScreen(float x, float y, float half, float width, float height) {
  return x + half >= 0.0f && x - half <= width && y + half >= 0.0f && y - half <= height;
}

// Clamping comes before the conversion, since a negative float has no defined unsigned value.
// Fractions are cut: 127.5 gives 127.
uint32_t Channel(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f)); }

uint32_t FlareColour(const FlareSprite& sprite, float strength) {
  return kOpaque | Channel(sprite.red * strength) << 16 | Channel(sprite.green * strength) << 8 |
         Channel(sprite.blue * strength);
}

}  // namespace

// With the time stamp at 0, a first fade toward a visible sun is complete at once if the timer
// already stands at 500 ms or more.
void LensFlare::Reset() {
  m_visibility = 0.0f;
  m_timeStamp = 0;
  m_glowOnScreen = 0;
}

int LensFlare::Draw(int32_t kind, const CVector& sun, float size, float intensity, FlareFrame& frame) {
  IRenderer& renderer = frame.renderer;
  // Written so that a NaN size fails the comparison and becomes the minimum.
  size = size >= kMinSize ? std::min(size, kMaxSize) : kMinSize;
  const rend::Viewport viewport = renderer.GetViewport();
  const auto width = static_cast<float>(viewport.Width);
  const auto height = static_cast<float>(viewport.Height);
  // A viewport 600 pixels high and a size of 0.5 give 75 pixels.
  const float s = height * size * 0.25f;

  const CVector projected = renderer.Project(sun);
  m_screenX = projected.x;
  m_screenY = projected.y;
  m_discOnScreen = 0;
  m_glowOnScreen = 0;
  // At a depth of 1 or less both flags stay 0, and neither path draws anything.
  if (projected.z > 1.0f) {
    m_discOnScreen = SquareOnScreen(m_screenX, m_screenY, s * 0.5f, width, height);
    m_glowOnScreen = SquareOnScreen(m_screenX, m_screenY, s * 2.0f, width, height);
  }

  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.PushBlend(kAdditive);
  renderer.PushZbState(rend::ZB_OFF);
  // The option bits are masked out first: 14 leaves 2 and draws flares, 9 leaves 1 and draws the
  // disc.
  const bool disc = (kind & ~(FLARE_OCCLUSION | FLARE_GLOW_AND_FLASH)) == FLARE_KIND_DISC;
  const int triangles = disc ? DrawDisc(s, width, height, frame) : DrawFlares(kind, s, intensity, width, height, frame);
  renderer.PopZbState();
  renderer.PopBlend();
  return triangles;
}

int LensFlare::DrawDisc(float s, float width, float height, FlareFrame& frame) const {
  if (!m_discOnScreen) return 0;
  const float dx = m_screenX - static_cast<float>(static_cast<int32_t>(width) / 2);
  const float dy = m_screenY - static_cast<float>(static_cast<int32_t>(height) / 2);
  // The disc turns as the sun moves over the screen: the angle is 0 at the centre and 5 * 0.5 =
  // 2.5 radians in a corner of the viewport.
  const float a = 10.0f * std::sqrt((dy * dy + dx * dx) / (width * width + height * height) * 0.25f);
  const float c = std::cos(a), n = std::sin(a);
  const auto cornerX = [&](float u, float v) { return m_screenX + u * c - v * n; };
  const auto cornerY = [&](float u, float v) { return m_screenY + u * n + v * c; };
  frame.renderer.SetTexture(0, GetFlareTextures().flares[kFlareCount - 1], -1.0);
  frame.app.DrawQuad(cornerX(-s, -s), cornerY(-s, -s), cornerX(s, -s), cornerY(s, -s), cornerX(-s, s), cornerY(-s, s),
                     cornerX(s, s), cornerY(s, s), kWhite);
  return 2;
}

// Casts rays through the sun's screen point and the points s / 2 to the left, above, and both.
// Three free rays give 0.75. Without a tracer the sun counts as fully visible.
float LensFlare::TraceVisibility(float s, FlareFrame& frame) const {
  if (!frame.tracer) return 1.0f;
  IRenderer& renderer = frame.renderer;
  const CVector eye = renderer.MatGetOrgInv();
  float visible = 0.0f;
  for (int j = -1; j <= 0; ++j) {
    for (int i = -1; i <= 0; ++i) {
      const CVector2 point(m_screenX + static_cast<float>(i) * s * 0.5f, m_screenY + static_cast<float>(j) * s * 0.5f);
      const CVector direction = renderer.Unproject(point);
      CVector hit;
      // A null in the class set makes the tracer use its default classes.
      if (!frame.tracer->TraceLine(hit, eye, eye + direction * kOcclusionReach, TraceClassSet{nullptr}, TRACE_ALL,
                                   true)) {
        visible += 0.25f;
      }
    }
  }
  return visible;
}

// The time stamp stays put during a fade, so each step covers the whole time since the fade began.
// From 0 toward 1, 100 ms gives 0.2, and at 200 ms the value is 0.2 + 0.4 * 0.8 = 0.52. The
// unsigned difference stays right when the timer wraps.
void LensFlare::Smooth(float target, uint32_t nowMs) {
  if (target == m_visibility) {
    m_timeStamp = nowMs;
    return;
  }
  const float step = static_cast<float>(nowMs - m_timeStamp) * kFadePerMs;
  m_visibility = step >= 1.0f ? target : m_visibility + step * (target - m_visibility);
}

int LensFlare::DrawFlares(int32_t kind, float s, float intensity, float width, float height, FlareFrame& frame) {
  IRenderer& renderer = frame.renderer;
  const FlareTextures& textures = GetFlareTextures();
  int triangles = 0;
  const bool glowAndFlash = (kind & FLARE_GLOW_AND_FLASH) != 0;
  // The glow depends neither on the rays nor on the smoothed visibility, so it is drawn even
  // around a hidden sun.
  if (glowAndFlash && m_glowOnScreen) {
    renderer.SetTexture(0, textures.glow, -1.0);
    frame.app.DrawSquare(m_screenX, m_screenY, s * 4.0f, kGlowColour);
    triangles += 2;
  }
  if (!m_discOnScreen) return triangles;

  Smooth((kind & FLARE_OCCLUSION) ? TraceVisibility(s, frame) : 1.0f, frame.nowMs);
  if (m_visibility == 0.0f) return triangles;

  const float halfWidth = static_cast<float>(static_cast<int32_t>(width) / 2);
  const float halfHeight = static_cast<float>(static_cast<int32_t>(height) / 2);
  const float dx = m_screenX - halfWidth;
  const float dy = m_screenY - halfHeight;
  // Distance from the centre in half viewports, held to 1. Halfway to the right edge k is 0.5 and
  // the cube leaves 0.125 of the strength; at the edge nothing is left.
  const float k = std::min(1.0f, std::sqrt((dx / halfWidth) * (dx / halfWidth) + (dy / halfHeight) * (dy / halfHeight)));
  const float strength = (1.0f - k) * (1.0f - k) * (1.0f - k) * m_visibility * intensity;
  // The negated comparison also turns away NaN.
  if (!(strength >= kDimmest)) return triangles;

  for (int i = 0; i < kFlareCount; ++i) {
    const FlareSprite& sprite = kSprites[i];
    renderer.SetTexture(0, textures.flares[i], -1.0);
    frame.app.DrawSquare(halfWidth + dx * sprite.position, halfHeight + dy * sprite.position, s * sprite.halfSize,
                         FlareColour(sprite, strength));
  }
  triangles += 2 * kFlareCount;
  if (glowAndFlash) {
    const uint32_t grey = Channel(std::min(strength, kBrightestFlash) * 255.0f);
    renderer.SetTexture(0, rend::INVALID_HANDLE, -1.0);
    frame.app.DrawStripQuad(0.0f, 0.0f, width, height, kOpaque | grey << 16 | grey << 8 | grey);
    triangles += 2;
  }
  return triangles;
}
