#pragma once
// EngineCfg: the engine's configuration record. It creates the console (published as
// "console"), declares the engine's configuration variables with their defaults and
// registers them with it, so that console lines show and change them and config.cfg keeps
// them. Every part reads the members directly: Kernel::GetEngineCfg().m_vidWidth.GetInt().
//
// The four thunder keys and the sixteen marker colours stay outside the console and
// config.cfg: they always start from their defaults.

#include <cstdint>

#include "core/CVar.h"
#include "core/ConsoleHandler.h"

class vokConsole;

class EngineCfg final : public ConsoleHandler {
 public:
  static constexpr int32_t kMarkerColors = 16;

  EngineCfg();
  ~EngineCfg();
  EngineCfg(const EngineCfg&) = delete;
  EngineCfg& operator=(const EngineCfg&) = delete;

  // config.cfg through the console. Load is false, with a line in the log, when the file is
  // missing, broken or has no "config" element; Save is false, with an error line in the
  // log, when the file could not be replaced (the old file stays).
  bool Load(const char* fileName);
  bool Save(const char* fileName);

  vokConsole* m_console = nullptr;
  // The application's main window; null until it exists. The plug-ins test it.
  void* m_mainWnd = nullptr;

  // One variable per configuration key, named m_ and the key.
  CVar m_d3dVersion;
  CVar m_vidHeight;
  CVar m_vidWidth;
  CVar m_vidBpp;
  CVar m_vidDBpp;
  CVar m_vidFullScreen;
  CVar m_vidCompressedTextures;
  CVar m_vidBehaviour;
  CVar m_vidTexLodBias;
  CVar m_vidRenderToNull;
  CVar m_vidRenderZGuard;
  CVar m_vidEnableFog;
  CVar m_debugMode;
  CVar m_conSize;
  CVar m_weatherdens;
  CVar m_weatherdist;
  CVar m_fadels;
  CVar m_fadesky;
  CVar m_fadefog;
  CVar m_fademodels;
  CVar m_fadespeed;
  CVar m_minthunderperiod;
  CVar m_maxthunderperiod;
  CVar m_minthunderduty;
  CVar m_maxthunderduty;
  CVar m_vidNPatchLevel;
  CVar m_levFileName;
  CVar m_vidZBias;
  CVar m_vidMaxLights;
  CVar m_ttledObjectFadeout;
  CVar m_alphaTestWorld;
  CVar m_alphaTestInterface;
  CVar m_lsShadows;
  CVar m_lsWireFrame;
  CVar m_lsWaterMethod;
  CVar m_lsViewDistanceDivider;
  CVar m_FogOfWar;
  CVar m_clampCells;
  CVar m_selOrigin;
  CVar m_ssRender;
  CVar m_ssShadows;
  CVar m_dsRender;
  CVar m_dsShadows;
  CVar m_esRender;
  CVar m_esShadows;
  CVar m_lgtRender;
  CVar m_lgtHalos;
  CVar m_lgtFlares;
  CVar m_lgtShadows;
  CVar m_lgtShadowTexSz;
  CVar m_gammaGamma;
  CVar m_gammaBrightness;
  CVar m_gammaContrast;
  CVar m_sndEnable;
  CVar m_sndVolume;
  CVar m_sndMaxSounds;
  CVar m_musEnable;
  CVar m_musVolume;
  CVar m_trackMenu;
  CVar m_autoPlayVideo;
  CVar m_video00;
  CVar m_video01;
  CVar m_video02;
  CVar m_video03;
  CVar m_pathToResource;
  CVar m_pathToSchema;
  CVar m_pathToFonts;
  CVar m_pathToLanguageTable;
  CVar m_pathToCharDictionary;
  CVar m_codePageName;
  CVar m_forceHieroglyphicFont;
  CVar m_modelAmbient;
  CVar m_lsTFactor;
  CVar m_lsDiffuse;
  CVar m_lsColor;
  CVar m_modelDiffuseLight;
  CVar m_markerColor[16];
  CVar m_demoPlaybackSpeed;
  CVar m_profile;
  CVar m_campaign;
  CVar m_netBroadcastPort;
  CVar m_netDefaultPort;
  CVar m_netGameSpyPort;
  CVar m_netLogging;
  CVar m_netSequenceSizeMax;
  CVar m_netSequenceSizeMin;
  CVar m_netNearDistMax;
  CVar m_netNearDistMin;
  CVar m_netFarDistMax;
  CVar m_netFarDistMin;
  CVar m_netTroopDelayMax;
  CVar m_netTroopDelayMin;
  CVar m_netTownDelayMax;
  CVar m_netTownDelayMin;
  CVar m_netLairDelayMax;
  CVar m_netLairDelayMin;
  CVar m_netCheckVersion;
  CVar m_netGameName;
  CVar m_netQuality;
  CVar m_netDebug;
  CVar m_netIPAddr;
  CVar m_useCinematicUpdate;
  CVar m_CommonTroopLife;
  CVar m_StepMode;
  CVar m_IDDebug;
  CVar m_UnitDebug;
  CVar m_TroopDebug;
  CVar m_ArmyDebug;
  CVar m_LairDebug;
  CVar m_TownDebug;
  CVar m_PlayerDebug;
  CVar m_LocationDebug;
  CVar m_LocalPathDebug;
  CVar m_GlobalPathDebug;
  CVar m_DirDebug;
  CVar m_RadiusDebug;
  CVar m_DoNotLoadMainmenuLevel;
  CVar m_blurShadows;
};
