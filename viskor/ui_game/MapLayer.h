#pragma once
// MapLayer: the engine of the two map views, the minimap and the full map. It draws the
// level's map picture into a square area of its view, every known unit as an icon (a unit
// of another player only while an own troop is within 15 times its sight of it), and the
// camera's view field as a turned picture (units of one picture in one batch); it keeps the map marks (child windows of the
// view) and turns a right click on the map into a move order for the selected troops.
//
// Client points (x, y) lie on the map at (x, y) times the scale plus the map area's corner;
// the scale is the map's side over the level's side (cells times 320). The server's map has
// the level's cells too: server = client / 10 - cells x 16.
//
// A layer is no window. Each view is a window and a layer side by side and gives the layer
// its map area on the screen and the place of the marks among its children.

#include <cstdint>
#include <vector>

#include "core/CRect.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"
#include "engine/ui/Cursor.h"
#include "viskor/client/InGameWindows.h"
#include "viskor/ui_game/MapWorld.h"

class IconTable;
class MinimapMarkWnd;

class MapLayer {
 public:
  static constexpr const char* kCursorFile = "data\\cursors\\minimap.cursor";
  static constexpr float kCellUnits = 320.0f;
  // An enemy is seen within this many times an own troop's sight radius.
  static constexpr float kSightFactor = 15.0f;
  // The rings searched around a blocked target, and the offsets along each side.
  static constexpr int32_t kSearchRings = 6;
  static constexpr int32_t kFirstOffset = -7;
  static constexpr int32_t kLastOffset = 6;

  // world and icons (which may be null) outlive the layer.
  MapLayer(MapWorld& world, const IconTable* icons);
  virtual ~MapLayer();
  MapLayer(const MapLayer&) = delete;
  MapLayer& operator=(const MapLayer&) = delete;

  // ---- Drawing, after the view's own background ----
  virtual void DrawFov();
  virtual void DrawMap();
  virtual void DrawUnits();
  virtual rend::TexHandle GetUnitImage(const MapUnit& unit);
  // The map area in the view's own coordinates.
  virtual CRect GetMapRect();
  // 1 on the full map's rule; the minimap tells town marks (1) from the others (0).
  virtual int32_t GetMarkKind(const MapMark& info);
  virtual CRect GetScreenRect() = 0;
  virtual void AttachMark(MinimapMarkWnd* mark) = 0;
  virtual void DetachMark(MinimapMarkWnd* mark) = 0;

  // ---- The level, the camera and the marks ----
  // Takes the level's map picture and scale; true when a picture is held.
  virtual bool Init();
  virtual void UpdateCamera();
  // False only when the mark cannot be made; a mark at no finite point is left out (logged).
  virtual bool AddMark(const MapMark& info);
  // Every mark with both keys goes.
  virtual void DeleteMark(int32_t townId, int32_t taskId);
  virtual void ClearMarks();

  // The move order of a right click at (x, y) in the view's own coordinates; true when an
  // order was sent.
  bool OrderMoveTo(float x, float y);
  // The point lies in the map area (left and top inclusive).
  bool InMapArea(float x, float y);

  // The icons of units, marks and the view field from now on; null: none.
  void SetIcons(const IconTable* icons) { m_icons = icons; }
  const std::vector<MinimapMarkWnd*>& Marks() const { return m_Marks; }
  MapWorld& GetWorld() const { return m_world; }

  CStr m_CursorFile{kCursorFile};
  CStr m_FovImage{"MinimapFov"};
  float m_FovWidth = 60.0f;
  float m_FovHeight = 30.0f;
  float m_MapSize = 512.0f;
  float m_MarkHalfSize = 16.0f;
  int32_t m_MarkStyle = 0;
  rend::TexHandle m_MapTexture = rend::INVALID_HANDLE;
  int32_t m_OwnPlayerId = -1;
  float m_CameraX = 0.0f;
  float m_CameraY = 0.0f;
  float m_CameraYaw = 0.0f;
  float m_Scale = 1.0f;
  Cursor m_Cursor;
  float m_SnapDistance = 0.0f;
  float m_UnitHalfSize = 16.0f;
  std::vector<MinimapMarkWnd*> m_Marks;

 protected:
  const IconTable* Icons() const { return m_icons; }
  rend::TexHandle Icon(const CStr& name) const;

 private:
  // The unit is the local player's, or an own troop sees it.
  bool IsSeen(const MapUnit& unit) const;
  // The free point nearest in probe order to the server point, in client coordinates; false
  // when every probe is blocked.
  bool FindFreeTarget(float serverX, float serverY, CVector& target) const;
  void ReleaseMapTexture();
  void RemoveMark(MinimapMarkWnd* mark);
  float LevelHalf() const;

  // A seen unit's picture and its centre in pixels, gathered each frame.
  struct UnitQuad {
    rend::TexHandle texture;
    float x;
    float y;
  };

  MapWorld& m_world;
  const IconTable* m_icons;
  std::vector<UnitQuad> m_unitQuads;
  // The pictures among them, in the order they first appear.
  std::vector<rend::TexHandle> m_unitTextures;
};
