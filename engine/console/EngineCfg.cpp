/*
 * Builds the engine's settings as CVars from a table and puts them within reach of the console.
 * The constructor creates a console object through g_Kernel, declares each table row, declares the
 * marker colours from a second table, and then registers the rows marked for it. The destructor
 * takes the variables out of the console, the console out of the Kernel's names, and then drops
 * its reference. Load and Save hand the file name to that same console. g_Kernel must exist before
 * an EngineCfg is built and must still be there when it is destroyed.
 */
#include "core/EngineCfg.h"

#include "core/Console.h"
#include "core/Kernel.h"

namespace {

// One setting as data. The constructor and destructor loop over these rows, so a new setting needs
// a CVar member in EngineCfg and a row here; a member without a row gets neither Declare nor
// RegisterVariable from those loops.
struct KeyRow {
  // A pointer to member names the field without an object, so one static table serves every
  // EngineCfg; this->*row.member picks the field of the instance at hand.
  CVar EngineCfg::*member;
  const char* name;
  // Decides how CVar::Parse reads defaultText. Numbers keep the text as written, CVAR_BOOL
  // rewrites it to 0 or 1, CVAR_COLOR rewrites it to four clamped components, and CVAR_STRING
  // leaves the numeric value at 0.
  int32_t kind;
  // Must suit the kind: "0.5" in a CVAR_INT row would stay as text, while the value read stops at
  // the point and is 0. Declare also stores this text, once parsed, as the CVar's m_default.
  const char* defaultText;
  // CVar::SetValue does not test the flags, so CVAR_READONLY does not stop code that calls it
  // directly.
  int32_t flags;
  bool registered;  // false: outside the console and config.cfg
};

// Rows are declared and registered in this order. The four thunder rows are declared like the rest
// and so have values, but their false keeps them away from RegisterVariable. Colour texts run red,
// green, blue, alpha, while the packed value has alpha in the top byte: "160 160 160 255" becomes
// 0xFFA0A0A0.
const KeyRow kKeys[] = {
    {&EngineCfg::m_useCinematicUpdate, "useCinematicUpdate", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_CommonTroopLife, "CommonTroopLife", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_StepMode, "StepMode", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_IDDebug, "IDDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_UnitDebug, "UnitDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_TroopDebug, "TroopDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_ArmyDebug, "ArmyDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_LairDebug, "LairDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_TownDebug, "TownDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_PlayerDebug, "PlayerDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_LocationDebug, "LocationDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_LocalPathDebug, "LocalPathDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_GlobalPathDebug, "GlobalPathDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_DirDebug, "DirDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_RadiusDebug, "RadiusDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_debugMode, "debugMode", CVAR_BOOL, "1", 0, true},
    {&EngineCfg::m_conSize, "conSize", CVAR_FLOAT, "0.5", 0, true},
    {&EngineCfg::m_d3dVersion, "d3dVersion", CVAR_INT, "8", CVAR_READONLY, true},
    {&EngineCfg::m_weatherdens, "weatherdens", CVAR_INT, "5", 0, true},
    {&EngineCfg::m_weatherdist, "weatherdist", CVAR_FLOAT, "20.0", 0, true},
    {&EngineCfg::m_fadels, "fadels", CVAR_FLOAT, "0.4", 0, true},
    {&EngineCfg::m_fadesky, "fadesky", CVAR_FLOAT, "0.4", 0, true},
    {&EngineCfg::m_fadefog, "fadefog", CVAR_FLOAT, "0.4", 0, true},
    {&EngineCfg::m_fademodels, "fademodels", CVAR_FLOAT, "0.4", 0, true},
    {&EngineCfg::m_fadespeed, "fadespeed", CVAR_FLOAT, "20.0", 0, true},
    {&EngineCfg::m_minthunderperiod, "minthunderperiod", CVAR_INT, "30000", 0, false},
    {&EngineCfg::m_maxthunderperiod, "maxthunderperiod", CVAR_INT, "60000", 0, false},
    {&EngineCfg::m_minthunderduty, "minthunderduty", CVAR_INT, "75", 0, false},
    {&EngineCfg::m_maxthunderduty, "maxthunderduty", CVAR_INT, "300", 0, false},
    {&EngineCfg::m_vidNPatchLevel, "vidNPatchLevel", CVAR_FLOAT, "0.0", 0, true},
    {&EngineCfg::m_vidWidth, "vidWidth", CVAR_INT, "800", CVAR_READONLY, true},
    {&EngineCfg::m_vidHeight, "vidHeight", CVAR_INT, "600", CVAR_READONLY, true},
    {&EngineCfg::m_vidBpp, "vidBpp", CVAR_INT, "32", CVAR_READONLY, true},
    {&EngineCfg::m_vidDBpp, "vidDBpp", CVAR_INT, "24", CVAR_READONLY, true},
    {&EngineCfg::m_vidFullScreen, "vidFullScreen", CVAR_INT, "0", CVAR_READONLY, true},
    {&EngineCfg::m_vidCompressedTextures, "vidCompressedTextures", CVAR_INT, "1", CVAR_READONLY, true},
    {&EngineCfg::m_vidBehaviour, "vidBehaviour", CVAR_INT, "80", CVAR_READONLY, true},
    {&EngineCfg::m_vidTexLodBias, "vidTexLodBias", CVAR_FLOAT, "-1.0", 0, true},
    {&EngineCfg::m_vidZBias, "vidZBias", CVAR_INT, "8", 0, true},
    {&EngineCfg::m_vidRenderToNull, "vidRenderToNull", CVAR_BOOL, "0", 0, true},
    {&EngineCfg::m_vidMaxLights, "vidMaxLights", CVAR_INT, "4", 0, true},
    {&EngineCfg::m_vidRenderZGuard, "vidRenderZGuard", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_vidEnableFog, "vidEnableFog", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_levFileName, "levFileName", CVAR_STRING, "", CVAR_READONLY, true},
    {&EngineCfg::m_alphaTestWorld, "alphaTestWorld", CVAR_INT, "32", 0, true},
    {&EngineCfg::m_alphaTestInterface, "alphaTestInterface", CVAR_INT, "8", 0, true},
    {&EngineCfg::m_ttledObjectFadeout, "ttledObjectFadeout", CVAR_INT, "1000", 0, true},
    {&EngineCfg::m_lsShadows, "lsShadows", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_lsWireFrame, "lsWireFrame", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_lsWaterMethod, "lsWaterMethod", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_lsViewDistanceDivider, "lsViewDistanceDivider", CVAR_FLOAT, "1.0", 0, true},
    {&EngineCfg::m_FogOfWar, "FogOfWar", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_clampCells, "clampCells", CVAR_INT, "2", 0, true},
    {&EngineCfg::m_selOrigin, "selOrigin", CVAR_FLOAT, "5", 0, true},
    {&EngineCfg::m_ssRender, "ssRender", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_ssShadows, "ssShadows", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_dsRender, "dsRender", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_dsShadows, "dsShadows", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_esRender, "esRender", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_esShadows, "esShadows", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_lgtRender, "lgtRender", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_lgtHalos, "lgtHalos", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_lgtFlares, "lgtFlares", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_lgtShadows, "lgtShadows", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_lgtShadowTexSz, "lgtShadowTexSz", CVAR_INT, "128", 0, true},
    // 0.5 is the renderer's neutral ramp (identity); 1.0 would lift black to mid grey.
    {&EngineCfg::m_gammaGamma, "gammaGamma", CVAR_FLOAT, "0.5", 0, true},
    {&EngineCfg::m_gammaBrightness, "gammaBrightness", CVAR_FLOAT, "0.5", 0, true},
    {&EngineCfg::m_gammaContrast, "gammaContrast", CVAR_FLOAT, "0.5", 0, true},
    {&EngineCfg::m_sndEnable, "sndEnable", CVAR_INT, "1", CVAR_READONLY, true},
    {&EngineCfg::m_sndVolume, "sndVolume", CVAR_INT, "18", 0, true},
    {&EngineCfg::m_sndMaxSounds, "sndMaxSounds", CVAR_INT, "16", CVAR_READONLY, true},
    {&EngineCfg::m_musEnable, "musEnable", CVAR_INT, "1", CVAR_READONLY, true},
    {&EngineCfg::m_musVolume, "musVolume", CVAR_INT, "1", 0, true},
    {&EngineCfg::m_trackMenu, "trackMenu", CVAR_STRING, "", 0, true},
    {&EngineCfg::m_autoPlayVideo, "autoPlayVideo", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_video00, "video00", CVAR_STRING, "", 0, true},
    {&EngineCfg::m_video01, "video01", CVAR_STRING, "", 0, true},
    {&EngineCfg::m_video02, "video02", CVAR_STRING, "", 0, true},
    {&EngineCfg::m_video03, "video03", CVAR_STRING, "", 0, true},
    {&EngineCfg::m_pathToResource, "pathToResource", CVAR_STRING, "data\\if\\strings\\uiEditStrings.xml", 0, true},
    {&EngineCfg::m_pathToSchema, "pathToSchema", CVAR_STRING, "data\\if\\frames\\uiSchema2.xml", 0, true},
    {&EngineCfg::m_pathToFonts, "pathToFonts", CVAR_STRING, "data\\if\\fonts\\fonts.xml", 0, true},
    {&EngineCfg::m_pathToLanguageTable, "pathToLanguageTable", CVAR_STRING, "data\\if\\fonts\\LanguageTable.txt", 0,
     true},
    {&EngineCfg::m_pathToCharDictionary, "pathToCharDictionary", CVAR_STRING, "data\\if\\fonts\\charDictionary.xml", 0,
     true},
    {&EngineCfg::m_codePageName, "codePageName", CVAR_STRING, "windows-1251", 0, true},
    {&EngineCfg::m_forceHieroglyphicFont, "forceHieroglyphicFont", CVAR_BOOL, "1", 0, true},
    {&EngineCfg::m_modelAmbient, "modelAmbient", CVAR_COLOR, "160 160 160 255", 0, true},
    {&EngineCfg::m_modelDiffuseLight, "modelDiffuseLight", CVAR_COLOR, "255 255 255 255", 0, true},
    {&EngineCfg::m_lsTFactor, "lsTFactor", CVAR_FLOAT, "0.7", 0, true},
    {&EngineCfg::m_lsColor, "lsColor", CVAR_COLOR, "255 255 255 255", 0, true},
    {&EngineCfg::m_lsDiffuse, "lsDiffuse", CVAR_COLOR, "255 255 255 255", 0, true},
    {&EngineCfg::m_demoPlaybackSpeed, "demoPlaybackSpeed", CVAR_INT, "200", 0, true},
    {&EngineCfg::m_profile, "profile", CVAR_STRING, "", 0, true},
    {&EngineCfg::m_campaign, "campaign", CVAR_STRING, "c1", 0, true},
    {&EngineCfg::m_netBroadcastPort, "netBroadcastPort", CVAR_INT, "12345", 0, true},
    {&EngineCfg::m_netDefaultPort, "netDefaultPort", CVAR_INT, "12346", 0, true},
    {&EngineCfg::m_netGameSpyPort, "netGameSpyPort", CVAR_INT, "22210", 0, true},
    {&EngineCfg::m_netLogging, "netLogging", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_netSequenceSizeMax, "netSequenceSizeMax", CVAR_INT, "50000", 0, true},
    {&EngineCfg::m_netSequenceSizeMin, "netSequenceSizeMin", CVAR_INT, "3000", 0, true},
    {&EngineCfg::m_netNearDistMax, "netNearDistMax", CVAR_INT, "2000", 0, true},
    {&EngineCfg::m_netNearDistMin, "netNearDistMin", CVAR_INT, "500", 0, true},
    {&EngineCfg::m_netFarDistMax, "netFarDistMax", CVAR_INT, "4000", 0, true},
    {&EngineCfg::m_netFarDistMin, "netFarDistMin", CVAR_INT, "1500", 0, true},
    {&EngineCfg::m_netTroopDelayMax, "netTroopDelayMax", CVAR_INT, "3000", 0, true},
    {&EngineCfg::m_netTroopDelayMin, "netTroopDelayMin", CVAR_INT, "500", 0, true},
    {&EngineCfg::m_netTownDelayMax, "netTownDelayMax", CVAR_INT, "5000", 0, true},
    {&EngineCfg::m_netTownDelayMin, "netTownDelayMin", CVAR_INT, "1000", 0, true},
    {&EngineCfg::m_netLairDelayMax, "netLairDelayMax", CVAR_INT, "5000", 0, true},
    {&EngineCfg::m_netLairDelayMin, "netLairDelayMin", CVAR_INT, "1000", 0, true},
    {&EngineCfg::m_netCheckVersion, "netCheckVersion", CVAR_BOOL, "1", 0, true},
    {&EngineCfg::m_netGameName, "netGameName", CVAR_STRING, "New game", 0, true},
    {&EngineCfg::m_netQuality, "netQuality", CVAR_INT, "1000", 0, true},
    {&EngineCfg::m_netDebug, "netDebug", CVAR_INT, "0", 0, true},
    {&EngineCfg::m_netIPAddr, "netIPAddr", CVAR_STRING, "", 0, true},
    {&EngineCfg::m_DoNotLoadMainmenuLevel, "DoNotLoadMainmenuLevel", CVAR_INT, "0", CVAR_READONLY, true},
    {&EngineCfg::m_blurShadows, "blurShadows", CVAR_BOOL, "0", 0, true},
};

// Components from 0 to 255; ParseColor would clamp anything outside that range. Alpha has no field
// because the constructor writes it for all entries alike.
struct MarkerRgb {
  int32_t red;
  int32_t green;
  int32_t blue;
};

// Entries 7 and 8 are the same grey.
constexpr MarkerRgb kMarkerRgb[EngineCfg::kMarkerColors] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {128, 128, 128}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

// The constructor registers the console under this name and the destructor looks it up again, so
// both must use the same one.
constexpr const char* kConsoleName = "console";

}  // namespace

// The order of steps matters. The console must exist before variables can be registered with it,
// and each variable must be declared before the console gets its address, since Declare frees the
// old name and texts and resets the handler.
EngineCfg::EngineCfg() {
  rtClass* record = vokConsole::GetClassRecord();
  // A second record (tests build their own) must not trip the Kernel's duplicate check.
  if (!g_Kernel->FindClass(record->m_name)) g_Kernel->RegisterClass(record);
  m_console = static_cast<vokConsole*>(g_Kernel->CreateObject(record));
  // This reference belongs to the EngineCfg and is paired with the Release in the destructor, so
  // m_console stays usable for Load, Save and the unregister calls.
  m_console->AddRef();
  // The name is published before the settings are registered, so a lookup made during the steps
  // below would find a console that does not have them all yet.
  g_Kernel->RegisterObject(m_console, kConsoleName);

  // Declare copies the name and parses the default at once, so after this loop every row has its
  // text and value, whether it will be registered or not.
  for (const KeyRow& row : kKeys) (this->*row.member).Declare(row.name, row.defaultText, row.kind, row.flags);
  // Every marker colour starts with alpha 0.
  for (int32_t i = 0; i < kMarkerColors; ++i) {
    const MarkerRgb& rgb = kMarkerRgb[i];
    // For i = 12 the name is markerColor12 and the text "255 0 0 0", which ParseColor packs to
    // 0x00FF0000. The fourth component has to be written out, because a missing one would stay
    // 255. The temporary strings last until Declare returns, and Declare copies what it keeps.
    // These variables have no row in kKeys, so the registration loop below passes them by.
    m_markerColor[i].Declare(CStr::format_("markerColor%d", i).c_str(),
                             CStr::format_("%d %d %d %d", rgb.red, rgb.green, rgb.blue, 0).c_str(), CVAR_COLOR, 0);
  }
  for (const KeyRow& row : kKeys) {
    // The console is given the address of the member itself, so the EngineCfg has to stay where it
    // is in memory until its destructor has unregistered the variables.
    if (row.registered) m_console->RegisterVariable(&(this->*row.member), nullptr);
  }
}

// The variables leave the console first: anyone who still holds the console must not meet
// them after they are gone.
EngineCfg::~EngineCfg() {
  // This covers every row, including those with registered set to false, so UnregisterVariable has
  // to accept a variable that the constructor did not register.
  for (const KeyRow& row : kKeys) m_console->UnregisterVariable(&(this->*row.member));
  // The name is removed only while it still leads to this console. If another EngineCfg's console
  // stands under it, that entry is left to its owner.
  if (g_Kernel->FindObject(kConsoleName) == m_console) g_Kernel->UnregisterObject(kConsoleName);
  // Gives up the constructor's reference. This has to follow the calls above, which still use the
  // console; other holders may keep the object alive beyond this point.
  m_console->Release();
  m_console = nullptr;
}

// Passes on the console's result unchanged. The constructor did not hand the thunder rows or the
// marker colours to this console.
bool EngineCfg::Load(const char* fileName) { return m_console->LoadConfig(fileName); }

bool EngineCfg::Save(const char* fileName) { return m_console->SaveConfig(fileName); }
