#pragma once
// The fakes of the map and log windows' tests and benchmarks. A map world the test sets
// field by field: a level of 16 cells a side (5,120 client units,
// server points from -256 to 256), free everywhere but the blocked server cells, with the
// units, own troops and relations it is given; the commands posted and impulses pressed are
// kept. A log host that does nothing and names models by themselves. The fading lines'
// three settings at their defaults.

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/CVar.h"
#include "viskor/ui_game/LogMenu.h"
#include "viskor/ui_game/MapWorld.h"

namespace ui_game_tests {

// A posted command's fields, copied out of the packed packet.
struct Order {
  static Order Of(const CClientPacket& packet) {
    return Order{packet.hdr.ObjID, packet.hdr.Command, packet.hdr.PackType, packet.Param1, packet.Param2,
                 {packet.Point[0], packet.Point[1], packet.Point[2]},
                 {packet.Vector[0], packet.Vector[1], packet.Vector[2]}};
  }
  int32_t objId;
  uint8_t command;
  uint8_t packType;
  int32_t param1;
  int32_t param2;
  float point[3];
  float vector[3];
};

class FakeMapWorld final : public MapWorld {
 public:
  rend::TexHandle MapTexture() const override { return texture; }
  float LevelCells() const override { return cells; }
  uint8_t PassValue(float x, float y) const override {
    if (blockAll) return free.count(Cell(x, y)) > 0 ? 0 : kBlocked;
    return blocked.count(Cell(x, y)) > 0 ? kBlocked : 0;
  }
  const std::vector<MapUnit>& Units() const override { return units; }
  const std::vector<MapSight>& OwnTroops() const override { return ownTroops; }
  int32_t OwnPlayer() const override { return ownPlayer; }
  int32_t Relation(int32_t own, int32_t other) const override {
    if (own == other) return MAP_OWN;
    const auto found = relations.find(other);
    return found == relations.end() ? MAP_ENEMY : found->second;
  }
  CStr ModelName(int32_t modelNum) const override {
    const auto found = modelNames.find(modelNum);
    return found == modelNames.end() ? CStr() : CStr(found->second);
  }
  CVector CameraPosition() const override { return camera; }
  CVector CameraDirection() const override { return view; }
  bool HasSelection() const override { return selected; }
  int32_t FollowedTroop() const override { return followed; }
  CVector OrderDirection() const override { return direction; }
  void PostCommand(const CClientPacket& packet) override { posted.push_back(Order::Of(packet)); }
  void PressImpulse(int32_t impulse) override { impulses.push_back(impulse); }

  static std::pair<int, int> Cell(float x, float y) {
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
  }

  rend::TexHandle texture = rend::INVALID_HANDLE;
  float cells = 16.0f;
  bool blockAll = false;
  std::set<std::pair<int, int>> blocked;
  std::set<std::pair<int, int>> free;
  std::vector<MapUnit> units;
  std::vector<MapSight> ownTroops;
  int32_t ownPlayer = 1;
  std::map<int32_t, int32_t> relations;
  std::map<int32_t, const char*> modelNames;
  CVector camera;
  CVector view{0.0f, -1.0f, 0.0f};
  bool selected = true;
  int32_t followed = 17;
  CVector direction{-1.0f, -1.0f, -1.0f};
  std::vector<Order> posted;
  std::vector<int32_t> impulses;
};

class NullLogHost final : public LogMenuHost {
 public:
  void PressImpulse(int32_t) override {}
  void RunGameMenu() override {}
  CStrW ModelDisplayName(const CStrW& model) const override { return model; }
  CStrW DialogText(int32_t) const override { return CStrW(); }
};

// 5 seconds shown, 1 second fading, 3 lines.
struct FadingSettings {
  FadingSettings() {
    show.Declare("testFadingShow", "5", CVAR_FLOAT, 0);
    fade.Declare("testFadingFade", "1", CVAR_FLOAT, 0);
    count.Declare("testFadingCount", "3", CVAR_INT, 0);
  }
  CVar show;
  CVar fade;
  CVar count;
};

}  // namespace ui_game_tests
