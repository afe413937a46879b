/*
 * Fades four level colours towards their storm shades and back, and lays lightning flashes over
 * them. All faders share one direction: -1 into the storm, 1 out of it, 0 at rest. A further fader
 * counts down from the weather density, and the distance it has fallen is the storm level that
 * permits lightning. UpdateWeather steps the faders and mixes in the flash state that
 * UpdateLightning leaves behind.
 */
#include "viskor/client/Weather.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Random.h"
#include "engine/scene/vokLevel.h"

namespace {

// One bit for each fader; a set bit means that fader has not reached its goal yet.
constexpr int32_t kAllFaders = (1 << WEATHER_FADERS) - 1;

// Index 0 is the highest of the three colour bytes: 0x112233 gives 0x11, 0x22 and 0x33. The top
// byte is ignored.
uint32_t Channel(uint32_t colour, int index) { return (colour >> (16 - 8 * index)) & 0xFFu; }

uint32_t Pack(const int32_t rgb[3]) {
  // The top byte is set to 0xFF, and the masks keep a channel from spilling into its neighbour.
  return 0xFF000000u | static_cast<uint32_t>(rgb[0] & 0xFF) << 16 | static_cast<uint32_t>(rgb[1] & 0xFF) << 8 |
         static_cast<uint32_t>(rgb[2] & 0xFF);
}

// Each channel of from moved towards to by phase, truncated.
uint32_t Blend(uint32_t from, uint32_t to, float phase) {
  int32_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(Channel(from, i));
    const float b = static_cast<float>(Channel(to, i));
    // Phase 0 gives from and phase 1 gives to; halfway from 255 to 100 is 177.5, stored as 177.
    rgb[i] = static_cast<int32_t>(a + (b - a) * phase);
  }
  return Pack(rgb);
}

}  // namespace

WeatherSettings WeatherSettings::FromConfig() {
  WeatherSettings settings;
  // Without a kernel or configuration the defaults of WeatherSettings stand.
  if (!g_Kernel || !g_Kernel->m_engineCfg) return settings;
  const EngineCfg& cfg = g_Kernel->GetEngineCfg();
  settings.density = cfg.m_weatherdens.GetInt();
  settings.fade[WEATHER_LANDSCAPE] = cfg.m_fadels.GetFloat();
  settings.fade[WEATHER_SKY] = cfg.m_fadesky.GetFloat();
  settings.fade[WEATHER_FOG] = cfg.m_fadefog.GetFloat();
  settings.fade[WEATHER_MODELS] = cfg.m_fademodels.GetFloat();
  settings.fadeSpeed = cfg.m_fadespeed.GetFloat();
  settings.minThunderPeriod = cfg.m_minthunderperiod.GetInt();
  settings.maxThunderPeriod = cfg.m_maxthunderperiod.GetInt();
  settings.minThunderDuty = cfg.m_minthunderduty.GetInt();
  settings.maxThunderDuty = cfg.m_maxthunderduty.GetInt();
  settings.musicOn = cfg.m_musEnable.GetInt() != 0;
  settings.soundOn = cfg.m_sndEnable.GetInt() != 0;
  return settings;
}

WeatherColours WeatherColours::FromLevel(const vokLevel& level) {
  WeatherColours colours;
  colours.base[WEATHER_LANDSCAPE] = level.m_lsColorBase;
  colours.base[WEATHER_SKY] = level.m_skyColorBase;
  colours.base[WEATHER_FOG] = level.m_fogColorBase;
  colours.base[WEATHER_MODELS] = level.m_modelAmbientBase;
  colours.current[WEATHER_LANDSCAPE] = level.m_lsColor;
  colours.current[WEATHER_SKY] = level.m_skyColor;
  colours.current[WEATHER_FOG] = level.m_fogColor;
  colours.current[WEATHER_MODELS] = level.m_modelAmbient;
  return colours;
}

// The base colours are not written back, since they are the goals the fades return to.
void WeatherColours::ToLevel(vokLevel& level) const {
  level.m_lsColor = current[WEATHER_LANDSCAPE];
  level.m_skyColor = current[WEATHER_SKY];
  level.m_fogColor = current[WEATHER_FOG];
  level.m_modelAmbient = current[WEATHER_MODELS];
}

void Weather::Reset(const WeatherColours& colours, int32_t density, uint32_t realNow) {
  for (int slot = 0; slot < 4; ++slot) SetFadeColour(slot, colours.base[slot], false);
  SetFadeColour(WEATHER_STORM_COUNTER, static_cast<uint32_t>(density), false);
  m_nextFlashDelay = 0;
  m_lastFlashTime = 0;
  m_flashDuration = 0;
  m_flashStart = 0;
  m_flashOn = false;
  m_flashPhase = 0.0f;
  m_toggleTime = realNow;
  m_toggleInterval = kFirstToggleMs;
  m_direction = 0;
  // Must follow the SetFadeColour calls above, which each raise a bit in the mask.
  m_changeMask = 0;
  m_stormLevel = 0;
}

// Starts again from the full base colours and the full counter, even when an earlier fade is still
// under way. The SetFadeColour calls also mark the faders as changing.
void Weather::StormStart(const WeatherColours& colours, int32_t density) {
  m_direction = -1;
  for (int slot = 0; slot < 4; ++slot) SetFadeColour(slot, colours.base[slot], false);
  SetFadeColour(WEATHER_STORM_COUNTER, static_cast<uint32_t>(density), false);
}

// The faders are not reseeded, so the way back starts from whatever shade the storm had reached.
void Weather::StormEnd() {
  m_direction = 1;
  m_changeMask = kAllFaders;
}

void Weather::SetFadeColour(int slot, uint32_t colour, bool keep) {
  if (!keep) {
    for (int i = 0; i < 3; ++i) m_faders[slot].rgb[i] = static_cast<float>(Channel(colour, i));
  }
  m_changeMask |= 1 << slot;
}

// Moves one fader by a step and returns its packed colour. On the way out the goal is the full
// target, otherwise the target times factor. A channel of 200 with factor 0.5 and speed 10 falls
// by 1 in a step of 0.1 seconds and stops at 100.
uint32_t Weather::FadeColour(int slot, uint32_t target, float step, float factor, float speed) {
  const float f = m_direction == 1 ? 1.0f : factor;
  float* rgb = m_faders[slot].rgb;
  int32_t whole[3];
  bool atGoal = true;
  for (int i = 0; i < 3; ++i) {
    const float goal = static_cast<float>(Channel(target, i)) * f;
    if (m_direction != 0) {
      rgb[i] += static_cast<float>(m_direction) * step * speed;
      if (m_direction < 0 && rgb[i] < goal) rgb[i] = goal;
      if (m_direction > 0 && rgb[i] > goal) rgb[i] = goal;
    }
    whole[i] = static_cast<int32_t>(rgb[i]);
    // Compared as whole numbers, since the colour shown is truncated too.
    atGoal = atGoal && whole[i] == static_cast<int32_t>(goal);
  }
  if (atGoal) {
    m_changeMask &= ~(1 << slot);
    // The shared direction drops to 0 only when the last fader has arrived; those that finish
    // early wait, clamped at their goals.
    if (m_changeMask == 0) m_direction = 0;
  }
  return Pack(whole);
}

// The remainder is clamped, not spread over the range: for 200 to 1000, a draw of 50 becomes 200
// and a draw of 1500 becomes 500. A high of 0 or less skips the division, and a low above high
// yields high.
int32_t Weather::DrawBetween(int32_t low, int32_t high) {
  int32_t value = high > 0 ? m_random.Next() % high : 0;
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

bool Weather::UpdateLightning(uint32_t realNow, const WeatherSettings& settings, bool rain) {
  bool thunder = false;
  // The unsigned difference stays right when the millisecond clock wraps: 5 after 0xFFFFFFFB is
  // 10. Widening both sides avoids a mixed signed comparison.
  const bool due = static_cast<int64_t>(realNow - m_lastFlashTime) > static_cast<int64_t>(m_nextFlashDelay);
  if (m_stormLevel > kFlashLevel && due) {
    m_flashDuration = DrawBetween(settings.minThunderDuty, settings.maxThunderDuty);
    m_nextFlashDelay = DrawBetween(settings.minThunderPeriod, settings.maxThunderPeriod);
    m_flashOn = true;
    // The next delay counts from the start of this flash, not from its end.
    m_flashStart = m_lastFlashTime = realNow;
    m_flashPhase = 1.0f;
    // True just for the call that starts a flash, so one flash gives one thunder.
    thunder = settings.soundOn && rain;
  }
  const uint32_t elapsed = realNow - m_flashStart;
  if (static_cast<int64_t>(m_flashDuration) < static_cast<int64_t>(elapsed)) m_flashOn = false;
  // A flash of no length shows nothing: it stands at its end from the start.
  m_flashPhase = m_flashDuration > 0 ? static_cast<float>(elapsed) / static_cast<float>(m_flashDuration) : 1.0f;
  return thunder;
}

void Weather::RunStormTimer(uint32_t realNow, const WeatherSettings& settings, const WeatherColours& colours) {
  if (static_cast<int64_t>(realNow - m_toggleTime) <= static_cast<int64_t>(m_toggleInterval)) return;
  // A level other than 0 means a storm has taken hold, so the timer ends it; at 0 it starts one.
  if (m_stormLevel != 0) {
    StormEnd();
  } else {
    StormStart(colours, settings.density);
  }
  m_toggleTime = realNow;
  m_toggleInterval = m_random.Next() % kToggleRangeMs + kToggleMinMs;
}

void Weather::UpdateWeather(uint32_t realNow, uint32_t frameStepMs, const WeatherSettings& settings, bool rain,
                            WeatherColours& colours) {
  // With music on or without rain this timer neither starts nor ends a storm.
  if (!settings.musicOn && rain) RunStormTimer(realNow, settings, colours);
  const float step = static_cast<float>(frameStepMs) * 0.001f;
  uint32_t faded[4];
  // The faders advance without rain too, so the fade is at the right point when rain sets in.
  for (int slot = 0; slot < 4; ++slot) {
    faded[slot] = FadeColour(slot, colours.base[slot], step, settings.fade[slot], settings.fadeSpeed);
  }
  // Factor 0 and speed 1 take the counter down by 1 a second. With a density of 200 it stands near
  // 150 after 50 seconds, a storm level of about 50.
  const uint32_t counter = FadeColour(WEATHER_STORM_COUNTER, static_cast<uint32_t>(settings.density), step, 0.0f, 1.0f);
  m_stormLevel = settings.density - static_cast<int32_t>(counter & 0xFFFFFFu);
  if (!rain) {
    for (int slot = 0; slot < 4; ++slot) colours.current[slot] = colours.base[slot];
    return;
  }
  for (int slot = 0; slot < 4; ++slot) colours.current[slot] = faded[slot];
  if (!m_flashOn) return;
  // The sky falls from white to its faded colour, the landscape from its unfaded base. The phase
  // stays within 0 to 1 here, because UpdateLightning switches off a flash older than its
  // duration.
  colours.current[WEATHER_SKY] = Blend(0xFFFFFFFFu, faded[WEATHER_SKY], m_flashPhase);
  colours.current[WEATHER_LANDSCAPE] = Blend(colours.base[WEATHER_LANDSCAPE], faded[WEATHER_LANDSCAPE], m_flashPhase);
}
