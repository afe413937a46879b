#pragma once
// GLocation: an invisible circle on the map that watches which objects are inside it. Every
// tick, while active, it asks the spatial grid what meets its radius (a troop is found through
// its units), compares that with what it saw the tick before and tells its subscribers and its
// parent who entered and who left; every LookingTimeOut seconds it also reports everybody
// inside. Only objects of the target classes are reported, and when the location has an owner
// only those whose relation to the owner is one of the tolerance levels.
//
// Triggers subscribe to locations by name; buildings and mines own their zone locations as
// children and hear them as parent.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GObj.h"

// Property ids of GLocation.
enum GLocationPropertyId : int32_t {
  PROP_LOCATION_RADIUS = 65,
  PROP_LOCATION_TARGET_CLASSES = 66,
  PROP_LOCATION_TOLERANCE = 67,
  PROP_LOCATION_LOOKING_TIMEOUT = 68,
  PROP_LOCATION_ACTIVE = 69,
};

// Relation levels as files and properties name them.
namespace relation_names {
// -1 for a name outside the table.
int32_t ValueOf(const CStr& name);
// Empty for a value outside the table.
CStr NameOf(int32_t value);
}  // namespace relation_names

class GLocation : public GObj {
  RT_DECLARE_CLASS(GLocation)

 public:
  static constexpr int32_t kDebugCircleColour = static_cast<int32_t>(0xFFF1F1F1u);
  static constexpr int32_t kDebugTextColour = static_cast<int32_t>(0xFFFFA000u);

  GLocation();
  ~GLocation() override;

  Object* Clone() const override;
  bool IsInCinematicList() const override { return true; }
  int InitFromProperties() override;

  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;

  // The scan of the tick.
  void Update(float dt, int32_t kind) override;
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  // Only the known ids and the feedback value: the look timer starts anew after a load.
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;
  void MoveTo(const CVector& pos) override;

  // The known ids (all of them for a null, empty, "all" or "All" name; else those whose object
  // exists and is exactly of that class) as a GAIPARAM_NUM_LIST.
  GAIParam GetObjList(const char* className) const;

  static void RegisterProperties();

  // The ids of every candidate of the last scan, reported or not, in scan order.
  std::vector<int32_t> m_KnownIDs;
  int32_t m_Active = 1;
  // Seconds between two runs of GE_OBJECT_IN_LOCATION reports.
  float m_LookingTimeOut = 3.0f;
  std::vector<CStr> m_TargetClasses{CStr("GTroop")};
  // Relation levels towards the owner that are reported.
  std::vector<int32_t> m_Tolerance{4};
  // The second parameter of every event the location posts (a building's zone number).
  GAIParam m_FeedBackParam;

 private:
  static GObjPropertyTable& LocationTable();
  void DrawDebug() const;
  // The grid's objects that meet the circle, and the troops of the units among them.
  std::vector<GObj*> FindCandidates() const;
  bool IsReported(GObj& object) const;
  void Post(int32_t eventId, const GObj& object);
  void SetTolerance(const GAIParam& value);
};
