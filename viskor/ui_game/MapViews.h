#pragma once
// The two map views of the game screen, each a window and a map layer side by side:
// MinimapWnd, the small map at the right edge, a game window shown with the interface; and
// MapWnd, the full map, a modal dialog in the middle of the screen with a "Close" button,
// opened by the map key. On the minimap units show by their owner's relation to the player
// (enemy, neutral, ally, own), town marks show "TownMark" and other marks pulse; on the full
// map units show their model's icon and marks their own picture.
//
// A right-button press on the map area with troops selected sends them there; the full map
// closes when the order went. Marks of towns lie behind the other marks.

#include <cstdint>

#include "engine/ui/ModalWnd.h"
#include "engine/ui/Wnd.h"
#include "viskor/ui_game/MapLayer.h"

class GameWindowList;

// The pictures of the minimap's units by relation, and its place on the screen.
struct MinimapStyle {
  float top = 450.0f;
  float margin = 8.0f;
  CStr enemyIcon{"EnemyMark"};
  CStr neutralIcon{"NeutralMark"};
  CStr allyIcon{"AllyMark"};
  CStr ownIcon{"OwnMark"};
};

class MinimapWnd final : public Wnd, public MapLayer {
 public:
  // Joined to the game windows, which outlive it.
  MinimapWnd(MapWorld& world, const IconTable* icons, GameWindowList& windows);
  ~MinimapWnd() override;

  uint32_t Draw(const DrawContext& ctx) override;
  int OnRButton(int pressed, const CVector2& point) override;
  int GetCursor(Cursor& out) override;

  rend::TexHandle GetUnitImage(const MapUnit& unit) override;
  CRect GetMapRect() override;
  int32_t GetMarkKind(const MapMark& info) override;
  CRect GetScreenRect() override;
  void AttachMark(MinimapMarkWnd* mark) override;
  void DetachMark(MinimapMarkWnd* mark) override;

  MinimapStyle m_Style;

 private:
  GameWindowList& m_windows;
};

class MapWnd final : public ModalWnd, public MapLayer {
 public:
  static constexpr uint32_t kStyle = 0x9218;
  static constexpr uint8_t kScanEscape = 1;
  static constexpr uint8_t kScanM = 50;
  static constexpr uint8_t kScanSpace = 57;
  static constexpr int32_t kPauseImpulse = 43;

  MapWnd(MapWorld& world, const IconTable* icons);
  ~MapWnd() override;

  uint32_t Draw(const DrawContext& ctx) override;
  int OnRButton(int pressed, const CVector2& point) override;
  int OnKey(uint16_t code, uint8_t scanCode, bool pressed) override;
  int GetCursor(Cursor& out) override;

  CRect GetMapRect() override;
  CRect GetScreenRect() override;
  void AttachMark(MinimapMarkWnd* mark) override;
  void DetachMark(MinimapMarkWnd* mark) override;

  float m_Margin = 32.0f;
  float m_ButtonWidth = 135.0f;
  float m_ButtonHeight = 45.0f;
  float m_ButtonGap = 24.0f;
};
