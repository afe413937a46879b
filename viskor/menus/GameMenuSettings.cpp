// The game menu's settings and game actions: what each control shows when its page is built
// and what using it does. Settings take effect at once and reach the configuration file with
// the other variables when the program ends; game actions are events the client handles.
#include <algorithm>
#include <cmath>

#include "Server/gameserver/GObjContainer.h"
#include "Server/player/GProfile.h"
#include "core/Console.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "engine/app/vokApplication.h"
#include "engine/scene/vokLevel.h"
#include "engine/ui/CheckWnd.h"
#include "engine/ui/MessageBoxDlg.h"
#include "engine/ui/SliderWnd.h"
#include "engine/ui/WndStation.h"
#include "platform/sound/CVOKSoundManager.h"
#include "viskor/client/CVokaris.h"
#include "viskor/client/ClientGlobals.h"
#include "viskor/menus/GameMenu.h"
#include "viskor/ui_game/HudText.h"

namespace {

// The numbers must agree with those GameMenu.cpp gives the items. The colour and mode ids are used
// in arithmetic, so their order and the lack of gaps within a run matter.
enum SettingId : int32_t {
  ID_WINDOWED = 2,
  ID_MODE_FIRST = 3,
  ID_MODE_LAST = 7,
  ID_SERVER = 10,
  ID_CLIENT = 11,
  ID_CLIENT_IP = 12,
  ID_STATIC_SHADOW = 13,
  ID_DYNAMIC_SHADOW = 14,
  ID_FAR_DIST = 15,
  ID_WATER = 16,
  ID_GAMMA = 17,
  ID_BRIGHTNESS = 18,
  ID_CONTRAST = 19,
  ID_GAMMA_DEFAULT = 20,
  ID_FX_VOLUME = 21,
  ID_MUSIC_VOLUME = 22,
  ID_NET_QUALITY = 23,
  ID_SAVE = 26,
  ID_LOAD = 27,
  ID_REPLAY = 28,
  ID_SINGLE_LEVELS = 29,
  ID_CAMPAIGN = 30,
  ID_EXIT_GAME = 34,
  ID_QUIT = 35,
  ID_COLOR_FIRST = 36,
  ID_TFACTOR = 48,
  ID_SUN_ASCENTION = 49,
  ID_SUN_AZIMUTH = 50,
  ID_FOG_FIRST = 51,
  ID_SKY_LAST = 56,
  ID_DEMO_SPEED = 57,
  ID_SAVE_LEVEL = 58,
  ID_DIALOG_PAUSE = 59,
  ID_COMPLEXITY = 60,
};

constexpr int32_t kConfirmStyle = 2;
// Indexed by the id less ID_MODE_FIRST: id 5 gives the line for 1152 by 864.
constexpr const char* kModeLines[] = {"/videomode 800 600 1", "/videomode 1024 768 1", "/videomode 1152 864 1",
                                      "/videomode 1280 960 1", "/videomode 1600 1200 1"};

EngineCfg& Cfg() { return g_Kernel->GetEngineCfg(); }

// A real as a whole number toward zero; one that is not a number, or out of range, gives 0
// or the nearest end.
int32_t Whole(float value) { return hud::Whole(value); }

// Multiplied in single precision, as the values were stored: 0.29 shows 29, not 28.
int32_t Percent(float value) { return Whole(value * 100.0f); }

CStrW String(const char* key) {
  WndStation* station = GetWndStation();
  return station ? station->GetString(CStr(key)) : CStrW();
}

// The four detail settings edited in the application's copies while the main menu shows its
// own level; the configuration variables directly otherwise.
SettingsRecord* MainMenuCopies() {
  if (GameMode != GS_MENU) return nullptr;
  auto* game = dynamic_cast<CVokaris*>(GetApplication());
  if (!game || game->SkipsMenuLevel()) return nullptr;
  return &game->GetRememberedSettings();
}

// An id other than the two shadows reads the water setting; callers pass just these three.
int32_t DetailFlag(int32_t id) {
  const SettingsRecord* copies = MainMenuCopies();
  switch (id) {
    case ID_STATIC_SHADOW:
      return copies ? copies->ssShadows : Cfg().m_ssShadows.GetInt();
    case ID_DYNAMIC_SHADOW:
      return copies ? copies->dsShadows : Cfg().m_dsShadows.GetInt();
    default:
      return copies ? copies->lsWaterMethod : Cfg().m_lsWaterMethod.GetInt();
  }
}

void SetSlider(Wnd* control, int32_t min, int32_t max, int32_t value) {
  auto* slider = dynamic_cast<SliderWnd*>(control);
  // A null control or one of another class is left alone, so callers need not check what they
  // pass.
  if (!slider) return;
  slider->SetRange(min, max);
  slider->SetValue(value);
}

int32_t SliderValue(const Wnd* control) {
  const auto* slider = dynamic_cast<const SliderWnd*>(control);
  // A sender that is no slider counts as 0, and the caller stores that 0.
  return slider ? slider->GetValue() : 0;
}

void SetCheck(Wnd* control, int32_t checked) {
  if (auto* check = dynamic_cast<CheckWnd*>(control)) check->SetCheck(checked != 0 ? 1 : 0);
}

// Variables are set through text, so the format also fixes the precision: with two decimals,
// slider position 25 is stored as 0.25 and shown as 25 again.
void SetText(CVar& var, const char* format, double value) { var.SetValue(CStr::format_(format, value).c_str()); }
void SetInt(CVar& var, int32_t value) { var.SetValue(CStr::format_("%d", value).c_str()); }

void ApplyGamma() {
  IRenderer* renderer = UiRenderer();
  // Without a renderer the values stay in the configuration and nothing is applied.
  if (!renderer) return;
  renderer->SetGamma(Cfg().m_gammaGamma.GetFloat(), Cfg().m_gammaBrightness.GetFloat(),
                     Cfg().m_gammaContrast.GetFloat());
}

CVar& GammaVar(int32_t id) {
  if (id == ID_GAMMA) return Cfg().m_gammaGamma;
  // Any id but the first two means contrast.
  return id == ID_BRIGHTNESS ? Cfg().m_gammaBrightness : Cfg().m_gammaContrast;
}

// Sound group 2 takes the effects' volume, group 1 (the music) the music's.
void ApplyVolume(int32_t id) {
  if (!vokSoundManager) return;
  if (id == ID_FX_VOLUME) {
    // While effects are switched off the new volume is stored by the caller but not passed on.
    if (Cfg().m_sndEnable.GetInt() != 0) vokSoundManager->SetGroupVolume(SOUND_GROUP_EFFECTS, Cfg().m_sndVolume.GetInt());
    return;
  }
  if (Cfg().m_musEnable.GetInt() != 0) vokSoundManager->SetMusicVolume(Cfg().m_musVolume.GetInt());
}

vokLevel* Level() {
  auto* game = dynamic_cast<CVokaris*>(GetApplication());
  // Null when the application is not the game client or has no level; the level controls then do
  // nothing.
  return game ? game->GetCurrentLevel() : nullptr;
}

// The level colour one of the colour sliders edits and the shift of its byte; null colour
// for an id that is none of them.
struct ColorByte {
  // Points into the level itself, so it is good only while that level exists; use it at once and
  // do not keep it.
  uint32_t* color = nullptr;
  int32_t shift = 0;
};

ColorByte LevelColorByte(vokLevel& level, int32_t id) {
  uint32_t* colors[] = {&level.m_modelAmbient, &level.m_modelDiffuse, &level.m_lsColor, &level.m_lsDiffuse};
  const int32_t shifts[] = {16, 8, 0};
  // Four colours of three bytes, ids 36 to 47. Id 43 has index 7: 7 / 3 = 2 picks m_lsColor and 7
  // % 3 = 1 the shift 8, its green byte.
  if (id >= ID_COLOR_FIRST && id < ID_TFACTOR) {
    const int32_t index = id - ID_COLOR_FIRST;
    return {colors[index / 3], shifts[index % 3]};
  }
  // Two colours, fog first: id 55 has index 4, which is past the fog's three and gives the sky's
  // green byte.
  if (id >= ID_FOG_FIRST && id <= ID_SKY_LAST) {
    const int32_t index = id - ID_FOG_FIRST;
    return {index < 3 ? &level.m_fogColor : &level.m_skyColor, shifts[index % 3]};
  }
  return {};
}

bool InitLevelControl(Wnd* control, int32_t id) {
  vokLevel* level = Level();
  if (!level) return false;
  if (const ColorByte byte = LevelColorByte(*level, id); byte.color) {
    // With the colour 0xFF804020 and shift 8 the slider shows 0x40, that is 64.
    SetSlider(control, 0, 255, static_cast<int32_t>((*byte.color >> byte.shift) & 0xFFu));
    return true;
  }
  switch (id) {
    case ID_TFACTOR:
      SetSlider(control, 0, 100, Percent(level->m_lsTFactor));
      return true;
    case ID_SUN_ASCENTION:
      SetSlider(control, 0, 360, Whole(level->m_sunAscention));
      return true;
    case ID_SUN_AZIMUTH:
      SetSlider(control, 0, 360, Whole(level->m_sunAzimuth));
      return true;
    default:
      return false;
  }
}

}  // namespace

// AddControl calls this for the items of a page as it is built. The value comes from the place
// SettingsCommand writes to, so a rebuilt page shows the last change. Ids without a setting reach
// the default and leave the control as created.
int GameMenu::InitControl(Wnd* control, int id) {
  const SettingsRecord* copies = MainMenuCopies();
  switch (id) {
    case ID_STATIC_SHADOW:
    case ID_DYNAMIC_SHADOW:
    case ID_WATER:
      SetCheck(control, DetailFlag(id));
      return 1;
    case ID_FAR_DIST:
      SetSlider(control, 0, 100,
                Percent(copies ? copies->lsViewDistanceDivider : Cfg().m_lsViewDistanceDivider.GetFloat()));
      return 1;
    case ID_GAMMA:
    case ID_BRIGHTNESS:
    case ID_CONTRAST:
      SetSlider(control, 0, 100, Percent(GammaVar(id).GetFloat()));
      return 1;
    case ID_FX_VOLUME:
      SetSlider(control, 0, 100, Cfg().m_sndVolume.GetInt());
      // Showing the slider also sends the stored volume to the sound manager, so building the page
      // is not free of effects.
      ApplyVolume(id);
      return 1;
    case ID_MUSIC_VOLUME:
      SetSlider(control, 0, 100, Cfg().m_musVolume.GetInt());
      ApplyVolume(id);
      return 1;
    case ID_NET_QUALITY:
      SetSlider(control, 0, 1000, Cfg().m_netQuality.GetInt());
      return 1;
    case ID_DEMO_SPEED:
      SetSlider(control, 0, 1000, Cfg().m_demoPlaybackSpeed.GetInt());
      return 1;
    case ID_DIALOG_PAUSE:
      // Without a profile the box keeps the state it was created with.
      if (m_Profile) SetCheck(control, m_Profile->m_DialogPause);
      return 1;
    case ID_COMPLEXITY:
      if (m_Profile) SetCheck(control, m_Profile->m_GameComplexity);
      return 1;
    default:
      InitLevelControl(control, id);
      return 1;
  }
}

// True means the id belongs to a setting, even if nothing could be changed for want of a level,
// console or profile. False lets OnCommand try ActionCommand.
bool GameMenu::SettingsCommand(Wnd* sender, int32_t id) {
  if (id == ID_WINDOWED || (id >= ID_MODE_FIRST && id <= ID_MODE_LAST)) {
    // Windowed keeps the configured size: at 800 by 600 the line is "/videomode 800 600 0".
    const CStr line = id == ID_WINDOWED ? CStr::format_("/videomode %d %d 0", Cfg().m_vidWidth.GetInt(),
                                                        Cfg().m_vidHeight.GetInt())
                                        : CStr(kModeLines[id - ID_MODE_FIRST]);
    if (Cfg().m_console) Cfg().m_console->ExecuteLine(line);
    return true;
  }
  switch (id) {
    case ID_STATIC_SHADOW:
    case ID_DYNAMIC_SHADOW:
    case ID_WATER:
      ToggleDetail(sender, id);
      return true;
    case ID_FAR_DIST: {
      const float divider = static_cast<float>(SliderValue(sender)) * 0.01f;
      if (SettingsRecord* copies = MainMenuCopies()) {
        // The copy takes the exact fraction, the variable one rounded to two decimals.
        copies->lsViewDistanceDivider = divider;
      } else {
        SetText(Cfg().m_lsViewDistanceDivider, "%.2f", divider);
      }
      return true;
    }
    case ID_GAMMA:
    case ID_BRIGHTNESS:
    case ID_CONTRAST:
      // Stored first, because ApplyGamma reads the three values back from the configuration.
      SetText(GammaVar(id), "%.2f", SliderValue(sender) * 0.01);
      ApplyGamma();
      return true;
    case ID_GAMMA_DEFAULT:
      SetGammaDefault();
      return true;
    case ID_FX_VOLUME:
    case ID_MUSIC_VOLUME:
      SetVolume(id, SliderValue(sender));
      return true;
    case ID_NET_QUALITY:
      SetInt(Cfg().m_netQuality, SliderValue(sender));
      // Outside a game there may be no container; the quality is then just stored.
      if (GObjContainer* container = GObjContainer::Instance()) container->m_GameRules.ApplyNetQuality();
      return true;
    case ID_DEMO_SPEED:
      SetInt(Cfg().m_demoPlaybackSpeed, SliderValue(sender));
      return true;
    case ID_DIALOG_PAUSE:
    case ID_COMPLEXITY: {
      auto* check = dynamic_cast<CheckWnd*>(sender);
      if (!check) return true;
      // The box is flipped here, and the profile then takes the state read back from it. Without a
      // profile only the box changes.
      check->SetCheck(check->GetCheck() ? 0 : 1);
      if (m_Profile) (id == ID_DIALOG_PAUSE ? m_Profile->m_DialogPause : m_Profile->m_GameComplexity) = check->GetCheck();
      return true;
    }
    default:
      break;
  }
  // The first range also covers ids 48 to 50, which are no colour bytes; SetLevelColorByte handles
  // them after its colour test fails.
  if ((id >= ID_COLOR_FIRST && id <= ID_SUN_AZIMUTH) || (id >= ID_FOG_FIRST && id <= ID_SKY_LAST)) {
    SetLevelColorByte(id, SliderValue(sender));
    return true;
  }
  return false;
}

void GameMenu::ToggleDetail(Wnd* sender, int32_t id) {
  // Reads from the same place the result is written to, copies or configuration, so the flip is
  // consistent. Any value but 0 turns to 0: a water method of 2 becomes 0 and then 1, not 2 again.
  const int32_t value = DetailFlag(id) != 0 ? 0 : 1;
  if (SettingsRecord* copies = MainMenuCopies()) {
    (id == ID_STATIC_SHADOW ? copies->ssShadows : id == ID_DYNAMIC_SHADOW ? copies->dsShadows : copies->lsWaterMethod) =
        value;
  } else {
    SetInt(id == ID_STATIC_SHADOW    ? Cfg().m_ssShadows
           : id == ID_DYNAMIC_SHADOW ? Cfg().m_dsShadows
                                     : Cfg().m_lsWaterMethod,
           value);
  }
  // The box shows the stored value instead of flipping its own state, so the two cannot drift
  // apart.
  SetCheck(sender, value);
}

void GameMenu::SetGammaDefault() {
  for (int32_t id : {ID_GAMMA, ID_BRIGHTNESS, ID_CONTRAST}) {
    SetText(GammaVar(id), "%.2f", 0.5);
    // Moves the slider by hand, as the page is not rebuilt; 0.5 puts it at 50.
    SetSlider(FindChildById(id), 0, 100, Percent(GammaVar(id).GetFloat()));
  }
  // Once, after the loop, so the renderer gets the three defaults together.
  ApplyGamma();
}

// The music follows musEnable both when the page shows it and when the slider moves, so a
// music volume set while the effects are off is heard at once.
void GameMenu::SetVolume(int32_t id, int32_t value) {
  // Must come before ApplyVolume, which takes the volume from the variable.
  SetInt(id == ID_FX_VOLUME ? Cfg().m_sndVolume : Cfg().m_musVolume, value);
  ApplyVolume(id);
}

void GameMenu::SetLevelColorByte(int32_t id, int32_t value) {
  vokLevel* level = Level();
  if (!level) return;
  if (const ColorByte byte = LevelColorByte(*level, id); byte.color) {
    // Clears one byte and keeps the other three: with shift 8 the mask is 0x0000FF00, and the
    // value 255 turns 0xFF804020 into 0xFF80FF20.
    const uint32_t mask = 0xFFu << byte.shift;
    *byte.color = (*byte.color & ~mask) | ((static_cast<uint32_t>(value) & 0xFFu) << byte.shift);
    return;
  }
  // The slider's 0 to 100 goes back to a fraction, the reverse of Percent in InitLevelControl; the
  // sun angles are taken as whole numbers.
  if (id == ID_TFACTOR) level->m_lsTFactor = static_cast<float>(value) * 0.01f;
  if (id == ID_SUN_ASCENTION) level->m_sunAscention = static_cast<float>(value);
  if (id == ID_SUN_AZIMUTH) level->m_sunAzimuth = static_cast<float>(value);
}

// True means the id is an action, also when the player declined it, so a refused question leaves
// the menu open and OnCommand looks no further.
bool GameMenu::ActionCommand(int32_t id) {
  switch (id) {
    case ID_SERVER:
      CloseAndPost(UM_NET_SERVER);
      return true;
    case ID_CLIENT:
      CloseAndPost(UM_NET_CLIENT);
      return true;
    case ID_CLIENT_IP:
      CloseAndPost(UM_NET_CLIENT_IP);
      return true;
    case ID_SAVE:
      CloseAndPost(UM_SAVE_GAME);
      return true;
    case ID_LOAD:
      CloseAndPost(UM_LOAD_GAME);
      return true;
    case ID_SINGLE_LEVELS:
      CloseAndPost(UM_SINGLE_LEVELS);
      return true;
    case ID_CAMPAIGN:
      CloseAndPost(UM_CAMPAIGN);
      return true;
    case ID_REPLAY:
      if (!Confirm(String("ReplayCurLevel"), String("sure"))) return true;
      // Makes the current page the top one, so that the close ends the menu rather than stepping
      // to the parent page.
      m_TopPage = m_CurrentPage;
      CloseAndPost(UM_REPLAY_LEVEL);
      return true;
    case ID_EXIT_GAME:
      // Posted without closing the menu, unlike the commands that go through CloseAndPost.
      if (vokApplication* app = GetApplication()) app->PostEvent(UM_EXIT_GAME, 0, 0, 0, 0);
      return true;
    case ID_QUIT:
      if (!Confirm(CStrW(), String("quitGame"))) return true;
      if (vokApplication* app = GetApplication()) app->PostEvent(kAppQuitEvent, 0, 0, 0, 0);
      VOK_LOG(LOG_INFO, CStr("quit to windows"));
      return true;
    case ID_SAVE_LEVEL: {
      if (!Confirm(CStrW(u"Save level settings?"), CStrW(u"Are you sure?"))) return true;
      // Writes the level as it is now, with the sliders' changes, under the configured level file
      // name; without a level the confirmed command does nothing.
      if (vokLevel* level = Level()) level->SaveLevel(Cfg().m_levFileName.GetText(), g_viewCamera);
      return true;
    }
    default:
      return false;
  }
}

bool GameMenu::Confirm(const CStrW& caption, const CStrW& text) const {
  MessageBoxFunction box = m_MessageBox ? m_MessageBox : ShowMessageBox;
  // Only the result 1 counts as consent; any other answer is a refusal.
  return box(caption, text, kConfirmStyle) == 1;
}

void GameMenu::CloseAndPost(int32_t event) {
  // Ends the menu only from the top page, since OnCloseModal otherwise steps up one page; the
  // event is posted in either case.
  CloseModal(RESULT_NONE);
  if (vokApplication* app = GetApplication()) app->PostEvent(event, 0, 0, 0, 0);
}
