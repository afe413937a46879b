#pragma once
// GBuilding: a site that stands on the landscape and has an inside: the base of towns, lairs
// and mines. Its model places zones around it: child locations that sense troops entering,
// staying and leaving and tell the building, with the zone's kind as the events' second
// parameter. The enter zone is where troops go in, the deploy zone where they come out. The
// building hands its owner, moves and turns on to its zones; the game server saves them
// nested in the building's element and hands them back to it when the element is read.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GAllocObj.h"
#include "Server/units/GBuildingPoints.h"

class GBuildingModelProperties;
class GLocation;

// The kinds of zones, decided by their names; the number each zone's events carry.
enum BuildingZoneKind : int32_t {
  ZONE_NONE = -1,
  ZONE_DEFEND = 0,
  ZONE_ATTACK = 1,
  ZONE_SPELL = 2,
  ZONE_ENTER = 3,
  ZONE_DEPLOY = 4,
  ZONE_SQUARE = 5,
};

enum GBuildingPropertyId : int32_t {
  PROP_BUILDING_DYNAMIC_QUEST_MODE = 54,
};

class GBuilding : public GAllocObj, public GBuildingPoints {
  RT_DECLARE_CLASS(GBuilding)

 public:
  // The deploy point of a building without a deploy zone lies this far in front of it.
  static constexpr float kDeployDistance = 12.0f;

  GBuilding();
  ~GBuilding() override;

  Object* Clone() const override;
  // Removes the zones, then the building.
  void Remove() override;
  // The model's record and engine model, then onto the ground.
  int InitFromProperties() override;

  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;

  // Only keeps the building's cells on the spatial grid current.
  void Update(float dt, int32_t kind) override;
  // The zone at the index; null outside the list.
  GObj* GetChild(int index) override;
  // A location becomes one of the zones, with the building's owner; anything else is only
  // detached from its former parent.
  int AddChild(GObj* child) override;
  // Creates the model's zones.
  void CreateChildren() override;
  // Zones that came with a saved building get their kinds again; without any, the model's.
  void CreateZones() override;
  void SetBelong(int32_t playerId) override;
  bool RemoveChild(GObj* child) override;
  // Turns the building and carries the zones round it.
  void SetRotation(float radians) override;
  // Moves the zones by the building's displacement; the building and its zones stand on the ground.
  void MoveTo(const CVector& pos) override;

  // The last zone named "_enter"; the building's position without one.
  CVector GetEnterPos() const override;
  // The last zone named "_deploy"; 12 units in front of the building without one.
  CVector GetDeployPos() const override;
  // Every zone's kind, from its name, into its feedback value.
  void AssignZoneKinds();
  // The kind a zone of the name has.
  static int32_t ZoneKindOf(const CStr& name);
  // The zones that still exist, in order.
  std::vector<GLocation*> GetZones() const;
  int32_t GetZoneCount() const { return static_cast<int32_t>(m_Zones.size()); }

  static void RegisterProperties();
  static void RegisterProperty(const CStr& name, int32_t id, int32_t flag);

  int32_t m_DynamicQuestMode = 1;
  // The model's record (or that of a derived class); null until InitFromProperties.
  GBuildingModelProperties* m_ModelProperties = nullptr;

 protected:
  // A new location of the container named and placed as told, sensing every player but the
  // building's own; null when none can be made. Derived sites add their own zones with it.
  GLocation* NewZone(const CStr& name, const CVector& pos, float radius);
  // The position of the last zone whose name holds the text; false when none does.
  bool FindLastZone(const char* text, CVector& pos) const;

 private:
  static GObjPropertyTable& BuildingTable();

  // The zones' ids: the container owns them, and a zone removed elsewhere is skipped.
  std::vector<int32_t> m_Zones;
};
