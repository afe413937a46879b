/*
 * Reads a level's settings from sections and keys into the object's public fields, and writes them
 * back into the same layout. LoadLevel parses the whole file into a store first and fills the
 * fields only once that has worked; the section readers then run in order, because the sky reader
 * needs the sky type set before it. SaveLevel goes the other way: it starts from the keys of the
 * old file, overwrites those that are settings and hands the store to WriteXmlFile. The sky tables
 * and the track naming serve both directions, so a key added to a reader needs its match in the
 * writer. Scripts reach the level size and name through the export table.
 */
#include "engine/scene/vokLevel.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/Color.h"
#include "core/EngineCfg.h"
#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlFileHelpers.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

constexpr const char* kLevel = "LEVEL";
constexpr const char* kIllumination = "ILLUMINATION";

// One cell is 16 samples of 20 units.
constexpr float kCellUnits = 16.0f * 20.0f;

// The order in which the file's sky keys are read, and the slot each one fills.
struct EnvKey {
  const char* key;
  LevelEnvTexture slot;
};
// Each key carries its own slot, so the order here need not match the enum: ENV_SKY_Z_POS comes
// first in this table but fills slot 4.
constexpr EnvKey kSkyKeys[] = {
    {"ENV_SKY_Z_POS", ENV_SKY_Z_POS}, {"ENV_SKY_Z_NEG", ENV_SKY_Z_NEG}, {"ENV_SKY_Y_POS", ENV_SKY_Y_POS},
    {"ENV_SKY_Y_NEG", ENV_SKY_Y_NEG}, {"ENV_SKY_X_POS", ENV_SKY_X_POS}, {"ENV_SKY_X_NEG", ENV_SKY_X_NEG},
};
// Used only while m_skyType is 0, in ReadSky and in WriteLevelSection alike.
constexpr EnvKey kBackdropKeys[] = {
    {"ENV_BDROP_Z_POS", ENV_BDROP_Z_POS}, {"ENV_BDROP_Z_NEG", ENV_BDROP_Z_NEG},
    {"ENV_BDROP_Y_POS", ENV_BDROP_Y_POS}, {"ENV_BDROP_Y_NEG", ENV_BDROP_Y_NEG},
    {"ENV_BDROP_X_POS", ENV_BDROP_X_POS}, {"ENV_BDROP_X_NEG", ENV_BDROP_X_NEG},
};

CStr Text(const XmlHandle& ini, const char* section, const char* key) { return CStr(ini.GetString(section, key)); }

CStr TextOr(const XmlHandle& ini, const char* section, const char* key, const char* fallback) {
  CStr value = Text(ini, section, key);
  // An empty value counts as absent, so a level file cannot set such a key to blank on purpose:
  // the fallback comes back.
  return value.empty() ? CStr(fallback) : value;
}

// The default applies only to an empty text: a key holding 0 keeps 0.
float FloatOr(const XmlHandle& ini, const char* section, const char* key, float fallback) {
  return Text(ini, section, key).empty() ? fallback : ini.GetFloat(section, key);
}

uint32_t ColorOr(const XmlHandle& ini, const char* key, uint32_t fallback) {
  // There is no test for empty text here, unlike in FloatOr: StrToColor gets the fallback and
  // decides when it applies.
  return StrToColor(Text(ini, kIllumination, key), fallback);
}

CStr AsciiLower(const CStr& text) {
  std::string lowered(text.c_str());
  // The cast to unsigned char matters: where char is signed, a byte above 127 would be negative,
  // and std::tolower is undefined for such values.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return CStr(lowered.c_str());
}

// At least two digits, padded with zero: 7 gives TRACK07, 12 gives TRACK12 and 100 gives TRACK100.
// The cast is needed because %d takes an int and size_t may be wider.
CStr TrackKey(size_t n) { return CStr::format_("TRACK%02d", static_cast<int>(n)); }

// The tracks from TRACK00 up to the first that is missing or empty, out of one pass over the
// section. The file is finite, so a missing key always comes.
void ReadPlayList(const XmlHandle& ini, const char* section, std::vector<CStr>& list) {
  // Without this, loading a second level would add its tracks to those of the first.
  list.clear();
  std::unordered_map<std::string, CStr> tracks;
  // The map makes the order of keys in the file irrelevant. emplace keeps the first entry, so of
  // two equal keys the earlier one counts.
  for (const auto& [key, text] : ini.GetKeys(section)) tracks.emplace(key.c_str(), text);
  for (size_t n = 0;; ++n) {
    const auto found = tracks.find(TrackKey(n).c_str());
    // A gap ends the list: with TRACK00, TRACK01 and TRACK03 present, two tracks are read.
    if (found == tracks.end() || found->second.empty()) return;
    list.push_back(found->second);
  }
}

// The tracks of the list; tracks the old file held beyond them are emptied, which ends the
// list there when it is read back.
void WritePlayList(XmlHandle& ini, const char* section, const std::vector<CStr>& list) {
  for (size_t n = 0; n < list.size(); ++n) ini.SetString(section, TrackKey(n), list[n].c_str());
  // With a list of 2 tracks and an old file holding TRACK00 to TRACK04, this blanks TRACK02,
  // TRACK03 and TRACK04 and stops at TRACK05. Keys beyond a gap may stay, but ReadPlayList never
  // gets that far.
  for (size_t n = list.size(); !Text(ini, section, TrackKey(n).c_str()).empty(); ++n) {
    ini.SetString(section, TrackKey(n), "");
  }
}

// Red, green, blue and alpha: the alpha a level was made with survives a save.
CStr ColorText(uint32_t argb) {
  // 0x80FF4020 becomes "255 64 32 128". The alpha needs no mask, since shifting an unsigned 32-bit
  // value right by 24 leaves just its top byte.
  return CStr::format_("%u %u %u %u", (argb >> 16) & 0xFFu, (argb >> 8) & 0xFFu, argb & 0xFFu, argb >> 24);
}

// A store holding the old file's keys, so that those which are not settings are written back;
// empty when the file is missing or does not parse.
ref_ptr<XmlHandle> ReadOldFile(const CStr& path) {
  ref_ptr<XmlHandle> ini(g_Kernel->CreateXmlHandle());
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<FileStreamProxy> stream(fileSystem ? fileSystem->CreateStream() : nullptr);
  // A file that cannot be opened is no failure here: the empty store is returned and SaveLevel
  // makes a new file from it. The result is null only when the kernel gives no store.
  if (!ini || !stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) return ini;
  const bool parsed = ini->Load(stream.get());
  // Closed before either return, so the file is no longer held open here when SaveLevel writes to
  // the same path.
  stream->Close();
  if (parsed) return ini;
  VOK_LOG(LOG_INFO, "Level settings: " + path + " does not parse; only the settings are written");
  // A new store, so that nothing the failed parse may have left in the first one gets into the
  // saved file.
  return ref_ptr<XmlHandle>(g_Kernel->CreateXmlHandle());
}

// Argument 0 is the object the script calls on; both natives below check the result for null and
// then answer 0 or an empty string.
vokLevel* Self(ScriptContext& context) { return context.GetObjectOf<vokLevel>(0); }

int GetLandSizeNative(ScriptContext& context) {
  vokLevel* level = Self(context);
  return context.PushInt(level ? level->m_levelSize : 0);
}

int GetLevelNameNative(ScriptContext& context) {
  vokLevel* level = Self(context);
  return context.PushString(level ? level->m_levelName.c_str() : "");
}

// The closing ExportEnd row is required: code that walks the table, such as
// ClassDump::DescribeClass, has no row count to go by.
const ExportRow kLevelExports[] = {
    ExportMethod("GetLandSize", GetLandSizeNative, "int", "", ""),
    ExportMethod("GetLevelName", GetLevelNameNative, "const char*", "", "returns current level name"),
    ExportEnd(),
};

}  // namespace

RT_IMPLEMENT_CLASS(vokLevel, Object, kLevelExports)

vokLevel::vokLevel() = default;

vokLevel::~vokLevel() = default;

Object* vokLevel::Clone() const { return new vokLevel(); }

// Neither the fields nor the camera are touched before the parse has succeeded, so both early
// returns leave the level loaded earlier as it was.
int vokLevel::LoadLevel(const CStr& path, LevelCamera& camera) {
  ref_ptr<XmlHandle> ini(g_Kernel->CreateXmlHandle());
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<FileStreamProxy> stream(fileSystem ? fileSystem->CreateStream() : nullptr);
  if (!ini || !stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, "Error: could't open " + path + " file");
    return 0;
  }
  const bool parsed = ini->Load(stream.get());
  stream->Close();
  if (!parsed) {
    const char* error = ini->GetError();
    VOK_LOG(LOG_INFO, "Error: Parse error file " + path + " err " + CStr(error ? error : ""));
    return 0;
  }

  // Must come before ReadSky, which looks at the m_skyType set here to decide whether to read the
  // backdrop.
  ReadLevelSection(*ini);
  ReadSky(*ini);
  m_weatherType = TextOr(*ini, kLevel, "WEATHERTYPE", "none");
  // Lowered once here, so that "Rain" and "rain" in a file give the same value; a later save
  // writes the lowered form.
  m_weatherType = AsciiLower(m_weatherType);

  camera.x = ini->GetFloat("CAMERA", "X");
  camera.y = ini->GetFloat("CAMERA", "Y");
  camera.z = ini->GetFloat("CAMERA", "Z");
  // The file names the angles A, B and G; SaveLevel must keep the same pairing with yaw, pitch and
  // roll.
  camera.yaw = ini->GetFloat("CAMERA", "A");
  camera.pitch = ini->GetFloat("CAMERA", "B");
  camera.roll = ini->GetFloat("CAMERA", "G");

  m_demoStartup = ini->GetInt("DEMO", "STARTUP");
  m_demoFile = Text(*ini, "DEMO", "FILE");

  ReadIllumination(*ini);
  ReadPlayLists(*ini);
  return 1;
}

void vokLevel::ReadLevelSection(const XmlHandle& ini) {
  m_path = Text(ini, kLevel, "PATH");
  m_levelName = Text(ini, kLevel, "LEVELNAME");
  m_heightMap = Text(ini, kLevel, "HIGHMAP");
  m_waterMap = Text(ini, kLevel, "DETMAP");
  m_cameraMap = TextOr(ini, kLevel, "CAMERAMAP", "cameraMap.raw");
  m_colorMap = TextOr(ini, kLevel, "COLORMAP", "colormap.raw");
  m_levelSize = ini.GetInt(kLevel, "LEVELSIZE");
  // The default upper bound stays 100 units inside the far edge, as the lower default does at the
  // near edge. A LEVELSIZE of 10 gives 10 x 320 - 100 = 3100. It needs m_levelSize, so the size is
  // read first.
  const float far = static_cast<float>(m_levelSize) * kCellUnits - 100.0f;
  m_maxHeight = FloatOr(ini, kLevel, "MAXHEIGHT", 2500.0f);
  m_minSafeX = FloatOr(ini, kLevel, "MINSAFEX", 100.0f);
  m_minSafeY = FloatOr(ini, kLevel, "MINSAFEY", 100.0f);
  // A bound given in the file wins over the derived one. SaveLevel writes all four bounds out, so
  // after a save a changed LEVELSIZE in the file no longer moves them.
  m_maxSafeX = FloatOr(ini, kLevel, "MAXSAFEX", far);
  m_maxSafeY = FloatOr(ini, kLevel, "MAXSAFEY", far);

  m_waterLevel = ini.GetFloat(kLevel, "WATERLEVEL");
  m_serverDyn = Text(ini, kLevel, "SERVERDYN");
  m_serverGameObj = Text(ini, kLevel, "SERVERGAMEOBJ");
  m_modelNames = TextOr(ini, kLevel, "MODELNAMES", "data\\if\\diz\\model_names.xml");
  m_objectNames = TextOr(ini, kLevel, "OBJECTNAMES", "object_names.xml");
  m_serverGlobProp = Text(ini, kLevel, "SERVERGLOBPROP");
  m_servers = Text(ini, kLevel, "SERVERS");
  m_staticServers = Text(ini, kLevel, "STATICSERVERS");
  m_passMap = Text(ini, kLevel, "PASSMAP");
  m_passMapSize = ini.GetInt(kLevel, "PASSMAPSIZE");
  m_triggersName = Text(ini, kLevel, "TRIGGERSNAME");
  m_dlgStrings = Text(ini, kLevel, "DLGSTRINGS");
  m_miniMap = Text(ini, kLevel, "MINIMAP");
  m_tiles = Text(ini, kLevel, "TILES");
  m_skyType = ini.GetInt(kLevel, "SKYTYPE");
}

void vokLevel::ReadSky(const XmlHandle& ini) {
  // Read for every sky type; a slot whose key is empty is emptied too, so no sky texture of an
  // earlier level remains.
  for (const EnvKey& entry : kSkyKeys) m_envTextures[entry.slot] = Text(ini, kLevel, entry.key);
  // Any other sky type draws no backdrop: its slots keep what an earlier level put there.
  if (m_skyType == 0) {
    for (const EnvKey& entry : kBackdropKeys) m_envTextures[entry.slot] = Text(ini, kLevel, entry.key);
  }
  m_skyScaleS = ini.GetFloat(kLevel, "ENV_SKY_SCALE_S");
  m_skyScaleT = ini.GetFloat(kLevel, "ENV_SKY_SCALE_T");
  m_skyScrollSpeed = ini.GetFloat(kLevel, "ENV_SKY_SCROLL_SPEED");
  m_skyRotateSpeed = ini.GetFloat(kLevel, "ENV_SKY_ROTATE_SPEED");
  // The cloud origin moves at rotation x scroll speed: a zero would stop the sky.
  if (m_skyRotateSpeed == 0.0f) m_skyRotateSpeed = 1.0f;
  // The replaced value is what SaveLevel writes, so a 0 in the file turns into 1 after a save.
  if (m_skyScrollSpeed == 0.0f) m_skyScrollSpeed = 1.0f;
  m_cloudsEnabled = ini.GetInt(kLevel, "ENV_SKY_CLOUDS_ENABLE");
  m_sunAzimuthSpeed = ini.GetFloat(kLevel, "SUN_AZIMUTH_SPEED");
  // For the sun angles 0 is a valid setting, so only an empty text brings in the default, which
  // equals the field's initial value in the class.
  m_sunAzimuth = FloatOr(ini, kLevel, "SUN_AZIMUTH", 45.0f);
  m_sunAscention = FloatOr(ini, kLevel, "SUN_ASCENTION", 53.0f);
}

void vokLevel::ReadIllumination(const XmlHandle& ini) {
  EngineCfg& cfg = g_Kernel->GetEngineCfg();
  // Base and effective copy start out equal; the same holds for the sky, model ambient and
  // LS_COLOR values below.
  m_fogColor = m_fogColorBase = ColorOr(ini, "FOG_COLOR", 0xFF000000u);
  m_skyColor = m_skyColorBase = ColorOr(ini, "SKY_COLOR", 0xFFFFFFFFu);
  // The engine configuration supplies the fallback for the model and LS colours. Once a level is
  // saved the colour stands in its file, and later changes to the configuration no longer reach
  // that level.
  m_modelAmbient = m_modelAmbientBase = ColorOr(ini, "MODEL_AMBIENT", cfg.m_modelAmbient.GetColor());
  m_modelDiffuse = ColorOr(ini, "MODEL_DIFFUSE", cfg.m_modelDiffuseLight.GetColor());
  m_lsColor = m_lsColorBase = ColorOr(ini, "LS_COLOR", cfg.m_lsColor.GetColor());
  m_lsDiffuse = ColorOr(ini, "LS_DIFFUSE", cfg.m_lsDiffuse.GetColor());
  m_lsTFactor = ini.GetFloat(kIllumination, "LS_TFACTOR");
}

void vokLevel::ReadPlayLists(const XmlHandle& ini) {
  // The section names must stay the same as in WritePlayLists, or a saved list would not be found
  // again.
  ReadPlayList(ini, "MUSICAMBIENT", m_musicAmbient);
  ReadPlayList(ini, "MUSICCOMBAT", m_musicCombat);
  ReadPlayList(ini, "MUSICEVENTS", m_musicEvents);
  ReadPlayList(ini, "MUSICWEATHER", m_musicWeather);
}

int vokLevel::SaveLevel(const CStr& path, const LevelCamera& camera) const {
  // The old keys have to be in the store before any setting is written: the writers below then
  // replace values in it and leave the other keys alone.
  ref_ptr<XmlHandle> ini = ReadOldFile(path);
  if (!ini) {
    VOK_LOG(LOG_INFO, "Error: could't open" + path + " file");
    return 0;
  }
  WriteLevelSection(*ini);
  ini->SetFloat("CAMERA", "X", camera.x);
  ini->SetFloat("CAMERA", "Y", camera.y);
  ini->SetFloat("CAMERA", "Z", camera.z);
  ini->SetFloat("CAMERA", "A", camera.yaw);
  ini->SetFloat("CAMERA", "B", camera.pitch);
  ini->SetFloat("CAMERA", "G", camera.roll);
  ini->SetInt("DEMO", "STARTUP", m_demoStartup);
  ini->SetString("DEMO", "FILE", m_demoFile.c_str());
  // TILES belongs to the LEVEL section too but is written here, not in WriteLevelSection.
  ini->SetString(kLevel, "TILES", m_tiles.c_str());
  WriteIllumination(*ini);
  WritePlayLists(*ini);

  CStr error;
  // Nothing has touched the file on disk up to this point; all changes so far are in the store. On
  // failure, error holds the reason and is logged after the path.
  if (!WriteXmlFile(path.c_str(), ini.get(), error)) {
    VOK_LOG(LOG_INFO, "Error: could't open" + path + " file");
    VOK_LOG(LOG_INFO, error);
    return 0;
  }
  return 1;
}

void vokLevel::WriteLevelSection(XmlHandle& ini) const {
  // The table holds pointers to the fields, so no string is copied; they stay valid because the
  // table lives no longer than this call.
  const std::pair<const char*, const CStr*> names[] = {
      {"WEATHERTYPE", &m_weatherType}, {"PATH", &m_path},           {"LEVELNAME", &m_levelName},
      {"HIGHMAP", &m_heightMap},       {"DETMAP", &m_waterMap},     {"CAMERAMAP", &m_cameraMap},
      {"COLORMAP", &m_colorMap},
  };
  for (const auto& [key, value] : names) ini.SetString(kLevel, key, value->c_str());
  ini.SetInt(kLevel, "LEVELSIZE", m_levelSize);
  const std::pair<const char*, float> bounds[] = {{"MAXHEIGHT", m_maxHeight}, {"WATERLEVEL", m_waterLevel},
                                                  {"MINSAFEX", m_minSafeX},   {"MINSAFEY", m_minSafeY},
                                                  {"MAXSAFEX", m_maxSafeX},   {"MAXSAFEY", m_maxSafeY}};
  for (const auto& [key, value] : bounds) ini.SetFloat(kLevel, key, value);
  const std::pair<const char*, const CStr*> files[] = {
      {"SERVERDYN", &m_serverDyn}, {"SERVERGAMEOBJ", &m_serverGameObj}, {"MODELNAMES", &m_modelNames},
      {"OBJECTNAMES", &m_objectNames}, {"SERVERGLOBPROP", &m_serverGlobProp}, {"SERVERS", &m_servers},
      {"STATICSERVERS", &m_staticServers}, {"PASSMAP", &m_passMap},
  };
  for (const auto& [key, value] : files) ini.SetString(kLevel, key, value->c_str());
  ini.SetInt(kLevel, "PASSMAPSIZE", m_passMapSize);
  ini.SetString(kLevel, "TRIGGERSNAME", m_triggersName.c_str());
  ini.SetString(kLevel, "DLGSTRINGS", m_dlgStrings.c_str());
  ini.SetString(kLevel, "MINIMAP", m_miniMap.c_str());
  ini.SetInt(kLevel, "SKYTYPE", m_skyType);
  for (const EnvKey& entry : kSkyKeys) ini.SetString(kLevel, entry.key, m_envTextures[entry.slot].c_str());
  // For other sky types the backdrop slots may still hold names from an earlier level, and writing
  // them would put those into this file. Backdrop keys already in the old file stay as they were.
  if (m_skyType == 0) {
    for (const EnvKey& entry : kBackdropKeys) ini.SetString(kLevel, entry.key, m_envTextures[entry.slot].c_str());
  }
  ini.SetFloat(kLevel, "ENV_SKY_SCALE_S", m_skyScaleS);
  ini.SetFloat(kLevel, "ENV_SKY_SCALE_T", m_skyScaleT);
  ini.SetFloat(kLevel, "ENV_SKY_SCROLL_SPEED", m_skyScrollSpeed);
  ini.SetFloat(kLevel, "ENV_SKY_ROTATE_SPEED", m_skyRotateSpeed);
  ini.SetInt(kLevel, "ENV_SKY_CLOUDS_ENABLE", m_cloudsEnabled);
  ini.SetFloat(kLevel, "SUN_AZIMUTH_SPEED", m_sunAzimuthSpeed);
  ini.SetFloat(kLevel, "SUN_AZIMUTH", m_sunAzimuth);
  ini.SetFloat(kLevel, "SUN_ASCENTION", m_sunAscention);
}

void vokLevel::WriteIllumination(XmlHandle& ini) const {
  // The base colours are saved, not the effective ones: a save made while weather lighting has
  // changed the effective copy would otherwise make that lighting permanent. The two diffuse
  // colours have a single copy.
  ini.SetString(kIllumination, "MODEL_AMBIENT", ColorText(m_modelAmbientBase).c_str());
  ini.SetString(kIllumination, "MODEL_DIFFUSE", ColorText(m_modelDiffuse).c_str());
  ini.SetString(kIllumination, "LS_COLOR", ColorText(m_lsColorBase).c_str());
  ini.SetString(kIllumination, "LS_DIFFUSE", ColorText(m_lsDiffuse).c_str());
  ini.SetFloat(kIllumination, "LS_TFACTOR", m_lsTFactor);
  ini.SetString(kIllumination, "SKY_COLOR", ColorText(m_skyColorBase).c_str());
  ini.SetString(kIllumination, "FOG_COLOR", ColorText(m_fogColorBase).c_str());
}

void vokLevel::WritePlayLists(XmlHandle& ini) const {
  WritePlayList(ini, "MUSICAMBIENT", m_musicAmbient);
  WritePlayList(ini, "MUSICCOMBAT", m_musicCombat);
  WritePlayList(ini, "MUSICEVENTS", m_musicEvents);
  WritePlayList(ini, "MUSICWEATHER", m_musicWeather);
}

// With m_path "maps\one" and name "a.raw" the result is "maps\one\a.raw". Nothing is trimmed: an
// empty m_path gives a leading backslash, and one that ends in a backslash gives two in a row.
CStr vokLevel::GetFilePath(const CStr& name) const { return m_path + CStr("\\") + name; }
