#pragma once
// vokLevel: the description of the level being played, read from the level file (the level
// folder's path + ".ssl"): an "Ini" document of "Section" elements holding "Key" elements.
// The world owns one for its whole life and publishes it to scripts as "CurrentLevel"; the
// landscape, the scene grid, the render passes, the game server and the client read the
// fields directly.

#include <cstdint>
#include <vector>

#include "core/Object.h"
#include "core/rtClass.h"
#include "core/stringvok.h"

class XmlHandle;

// The six floats of a camera record the level file fills: position, then yaw, pitch, roll.
// The game client's ViewCamera begins with them.
struct LevelCamera {
  float x = 0, y = 0, z = 0;
  float yaw = 0, pitch = 0, roll = 0;
};

// Indices into vokLevel::m_envTextures: sky box, then backdrop, each x+, x-, y+, y-, z+, z-.
enum LevelEnvTexture : int {
  ENV_SKY_X_POS = 0,
  ENV_SKY_X_NEG,
  ENV_SKY_Y_POS,
  ENV_SKY_Y_NEG,
  ENV_SKY_Z_POS,
  ENV_SKY_Z_NEG,
  ENV_BDROP_X_POS,
  ENV_BDROP_X_NEG,
  ENV_BDROP_Y_POS,
  ENV_BDROP_Y_NEG,
  ENV_BDROP_Z_POS,
  ENV_BDROP_Z_NEG,
  ENV_TEXTURE_COUNT
};

// Scene cells per side a level may have: the scene grid is 64 cells wide, and replicated
// positions travel as 16-bit counts of quarter units, which reach 65535 / 4 = 16383 units,
// that is 51 cells of 320.
inline constexpr int32_t kMinLevelSize = 1;
inline constexpr int32_t kMaxLevelSize = 51;

class vokLevel : public Object {
  RT_DECLARE_CLASS(vokLevel)

 public:
  vokLevel();
  ~vokLevel() override;

  // A new, empty level object: nothing is copied.
  Object* Clone() const override;

  // 1 when the file was read; 0, with a log line and every field as it was, when it cannot be
  // opened or does not parse. Missing sections and keys take their defaults.
  int LoadLevel(const CStr& path, LevelCamera& camera);
  // Writes the settings and the camera into the level file through a temporary file renamed
  // over it. Keys of the old file that are not settings are kept, colours keep their alpha.
  // 1 when written; 0, with a log line and the old file as it was, otherwise.
  int SaveLevel(const CStr& path, const LevelCamera& camera) const;
  // The level folder, a backslash and the name, joined as they stand.
  CStr GetFilePath(const CStr& name) const;

  static bool IsLevelSizeValid(int32_t size) { return size >= kMinLevelSize && size <= kMaxLevelSize; }

  std::vector<CStr> m_musicAmbient;
  std::vector<CStr> m_musicWeather;
  std::vector<CStr> m_musicCombat;
  std::vector<CStr> m_musicEvents;
  CStr m_weatherType;
  CStr m_path;
  CStr m_levelName;
  CStr m_heightMap;
  CStr m_waterMap;
  CStr m_cameraMap;
  CStr m_colorMap;
  CStr m_serverDyn;
  CStr m_serverGameObj;
  CStr m_modelNames;
  CStr m_objectNames;
  CStr m_serverGlobProp;
  CStr m_servers;
  CStr m_staticServers;
  CStr m_passMap;
  int32_t m_passMapSize = 0;
  CStr m_triggersName;
  CStr m_dlgStrings;
  CStr m_miniMap;
  int32_t m_levelSize = 0;
  float m_minSafeX = 0, m_minSafeY = 0, m_maxSafeX = 0, m_maxSafeY = 0;
  int32_t m_skyType = 0;
  CStr m_envTextures[ENV_TEXTURE_COUNT];
  float m_skyScaleS = 0, m_skyScaleT = 0;
  float m_skyScrollSpeed = 1.0f;
  float m_skyRotateSpeed = 1.0f;
  int32_t m_cloudsEnabled = 0;
  float m_sunAzimuthSpeed = 0;
  float m_sunAzimuth = 45.0f;
  float m_sunAscention = 53.0f;
  // Colours are ARGB. The effective copy is what the renderer uses; the base copy is the
  // level's own value, which the weather lighting derives the effective one from.
  uint32_t m_fogColor = 0xFF000000, m_fogColorBase = 0xFF000000;
  uint32_t m_skyColor = 0xFFFFFFFF, m_skyColorBase = 0xFFFFFFFF;
  float m_waterLevel = 0;
  int32_t m_demoStartup = 0;
  CStr m_demoFile;
  CStr m_tiles;
  float m_maxHeight = 2500.0f;
  uint32_t m_modelAmbient = 0, m_modelAmbientBase = 0;
  uint32_t m_modelDiffuse = 0;
  uint32_t m_lsColor = 0, m_lsColorBase = 0;
  uint32_t m_lsDiffuse = 0;
  float m_lsTFactor = 0;

 private:
  void ReadLevelSection(const XmlHandle& ini);
  void ReadSky(const XmlHandle& ini);
  void ReadIllumination(const XmlHandle& ini);
  void ReadPlayLists(const XmlHandle& ini);
  void WriteLevelSection(XmlHandle& ini) const;
  void WriteIllumination(XmlHandle& ini) const;
  void WritePlayLists(XmlHandle& ini) const;
};
