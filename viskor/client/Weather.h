#pragma once
// The storm cycle of a rainy level: a storm comes, the landscape, sky, fog and model colours
// darken towards a fraction of the level's own, the storm level climbs one step a second
// (more rain is drawn), lightning flashes whiten the sky and thunder plays; later the storm
// leaves and everything returns. Five colour faders carry the fades, the fifth one the storm
// counter. Fades follow game time; the storm timer and the flashes follow real time.

#include <cstdint>

class Random;
class vokLevel;

enum WeatherColourSlot : int32_t {
  WEATHER_LANDSCAPE = 0,
  WEATHER_SKY = 1,
  WEATHER_FOG = 2,
  WEATHER_MODELS = 3,
  WEATHER_STORM_COUNTER = 4,
  WEATHER_FADERS = 5,
};

// The engine configuration's weather values.
struct WeatherSettings {
  int32_t density = 5;
  float fade[4] = {0.4f, 0.4f, 0.4f, 0.4f};
  float fadeSpeed = 20.0f;
  int32_t minThunderPeriod = 30000;
  int32_t maxThunderPeriod = 60000;
  int32_t minThunderDuty = 75;
  int32_t maxThunderDuty = 300;
  bool musicOn = true;
  bool soundOn = true;

  static WeatherSettings FromConfig();
};

// The level's four fading colours (0xAARRGGBB): its own and the ones drawn.
struct WeatherColours {
  uint32_t base[4] = {};
  uint32_t current[4] = {};

  static WeatherColours FromLevel(const vokLevel& level);
  void ToLevel(vokLevel& level) const;
};

class Weather {
 public:
  static constexpr int32_t kFirstToggleMs = 100000;
  static constexpr int32_t kToggleMinMs = 60000;
  static constexpr int32_t kToggleRangeMs = 120000;
  static constexpr int32_t kFlashLevel = 3;

  explicit Weather(Random& random) : m_random(random) {}

  // A level starts without a storm; the storm timer runs from now.
  void Reset(const WeatherColours& colours, int32_t density, uint32_t realNow);
  void StormStart(const WeatherColours& colours, int32_t density);
  void StormEnd();
  // One step of one fader towards its target times factor (coming) or its target (leaving);
  // the fader's colour as 0xFFRRGGBB.
  uint32_t FadeColour(int slot, uint32_t target, float step, float factor, float speed);
  // Without keep the fader takes the colour; either way it moves again.
  void SetFadeColour(int slot, uint32_t colour, bool keep);

  // The lightning step; true when a flash began whose thunder is to be heard.
  bool UpdateLightning(uint32_t realNow, const WeatherSettings& settings, bool rain);
  // The storm and colour step; frameStepMs is the frame's game-time step.
  void UpdateWeather(uint32_t realNow, uint32_t frameStepMs, const WeatherSettings& settings, bool rain,
                     WeatherColours& colours);

  int32_t GetStormLevel() const { return m_stormLevel; }
  int32_t GetDirection() const { return m_direction; }
  int32_t GetChangeMask() const { return m_changeMask; }
  bool IsFlashOn() const { return m_flashOn; }
  float GetFlashPhase() const { return m_flashPhase; }
  int32_t GetToggleInterval() const { return m_toggleInterval; }

 private:
  struct Fader {
    float rgb[3] = {};
  };

  // A draw modulo the bound, kept within [low, high]; a bound of 0 or less draws 0.
  int32_t DrawBetween(int32_t low, int32_t high);
  void RunStormTimer(uint32_t realNow, const WeatherSettings& settings, const WeatherColours& colours);

  Random& m_random;
  Fader m_faders[WEATHER_FADERS];
  int32_t m_changeMask = 0;
  int32_t m_direction = 0;
  int32_t m_stormLevel = 0;
  uint32_t m_toggleTime = 0;
  int32_t m_toggleInterval = kFirstToggleMs;
  int32_t m_nextFlashDelay = 0;
  uint32_t m_lastFlashTime = 0;
  int32_t m_flashDuration = 0;
  uint32_t m_flashStart = 0;
  bool m_flashOn = false;
  float m_flashPhase = 0.0f;
};
