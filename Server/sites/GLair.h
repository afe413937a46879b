#pragma once
// GLair: a monster den. It breeds troops of one troop model, one each time its reproduction
// time runs out, up to three caps: home monsters (inside), guards (at the deploy point) and
// fighters (wandering). Enemies in its defend zone, or noticed heading for it, become defend
// tasks and enemies in its attack zone grab tasks, which it hands to idle monsters every two
// seconds. When its home monsters and guards are all dead it dies: it drops its treasure,
// shows its dead model and tells who destroyed it; a dead lair still casts its spell at
// intruders of its spell zone, and a fighter that comes home revives it. One player may be
// kept informed of alarms and of where the lair is.
//
// The troop list keeps the roles by position: home monsters first, then guards, then
// fighters, then troops without a role.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Server/ai/TaskManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/param/Repository.h"
#include "Server/sites/GBuilding.h"

class GLairModelProperties;
class GTroop;

// The lair's states; saves name them.
enum LairState : int32_t {
  LS_REPRODUCE_WAIT = 0,
  LS_REPRODUCE = 1,
  // Only from a save: waits for the end of the home monsters and guards.
  LS_DEFEND = 2,
  LS_DYING = 3,
  LS_DEAD = 4,
};

enum GLairPropertyId : int32_t {
  PROP_LAIR_MAGIC_LIST = 11,
  PROP_LAIR_REPOSITORY = 38,
  PROP_LAIR_TROOP_MODELNAME = 55,
  PROP_LAIR_MAX_POPULATION = 56,
  PROP_LAIR_MAX_GUARDS = 57,
  PROP_LAIR_MAX_FIGHTERS = 58,
  PROP_LAIR_REPRODUCT_TIMEOUT = 59,
  PROP_LAIR_CUR_POPULATION = 60,
  PROP_LAIR_CUR_GUARDS = 61,
  PROP_LAIR_CUR_FIGHTERS = 62,
  PROP_LAIR_PLAYER_BELONG_TO_NOTIFY = 63,
};

class GLair : public GBuilding {
  RT_DECLARE_CLASS(GLair)

 public:
  // The AI commands the lair gives its monsters.
  static constexpr int32_t kWalkCommand = 1;
  static constexpr int32_t kHideCommand = 5;
  static constexpr int32_t kTaskCommand = 6;
  // Seconds between two hand-outs of tasks, and a new task's time to wait for a monster.
  static constexpr float kHandOutPeriod = 2.0f;
  static constexpr float kTaskTTL = 60.0f;
  // How far beyond a zone's radius an interception point may lie to count.
  static constexpr float kZoneReach = 5.0f;

  GLair();
  ~GLair() override;

  Object* Clone() const override;
  bool NeedsSend() const override { return true; }
  // Removes the troops, then the zones and the lair.
  void Remove() override;
  // The building's, then the model's troop, caps and spells; the pending counts become the
  // full home population.
  int InitFromProperties() override;
  Repository* GetRepository() override { return &m_Repository; }

  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;

  // Breeding, dying, the alarm and the hand-out of tasks (GLairUpdate.cpp).
  void Update(float dt, int32_t kind) override;
  // Zones, troops, notices and homecomings (GLairEvents.cpp).
  int OnEvent(const GAIEvent& event) override;
  // The state, the position notice and the lair's figures (GLairReplication.cpp).
  void SendState() override;

  // Troops and population (GLairTroops.cpp).
  // The troop at the index; null outside the list.
  GObj* GetChild(int index) override;
  // A troop joins in the first role with room; a location becomes a zone.
  int AddChild(GObj* child) override;
  bool RemoveChild(GObj* child) override;
  // The model's zones and the pending population.
  void CreateChildren() override;
  // Missing zones and monsters, surplus troops removed, everybody sent to its place.
  void CreateZones() override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;

  // The troops that still exist, in role order.
  std::vector<GTroop*> GetTroops() const;
  int32_t GetTroopCount() const { return static_cast<int32_t>(m_Troops.size()); }
  // Dead for its spell zone and its model: destroyed, hidden or deleted.
  bool CountsAsDead() const { return (m_Flags & (GOBJ_DESTROYED | GOBJ_HIDDEN | GOBJ_DELETED)) != 0; }
  TaskManager& GetTasks() { return m_Tasks; }
  const GLairModelProperties* GetModelProperties() const;

  static void RegisterProperties();
  static void RegisterProperty(const CStr& name, int32_t id, int32_t flag);

  // The root owner of the last killer of a home monster or a guard; -1 before any.
  int32_t m_Destroyer = -1;
  int32_t MaxPopulation = 1;
  int32_t MaxGuards = 1;
  int32_t MaxFighters = 1;
  float ReproductTimeOut = 30.0f;
  // The player whose client hears the alarms and the position; -1 nobody.
  int32_t PlayerBelongToNotify = -1;
  bool m_AlarmSent = false;
  CStr TroopModelname;
  std::vector<int32_t> MagicList;
  int32_t CurPopulation = 0;
  int32_t CurGuards = 0;
  int32_t CurFighters = 0;
  // What the counts become when the zones are next created (set by the Cur... properties).
  int32_t m_PendingPopulation = 0;
  int32_t m_PendingGuards = 0;
  int32_t m_PendingFighters = 0;
  // Seconds to the next bred monster.
  float ReproductRemain = 30.0f;
  // The lair's treasure.
  Repository m_Repository;
  int32_t m_State = LS_REPRODUCE_WAIT;

 private:
  enum Role { ROLE_HOME, ROLE_GUARD, ROLE_FIGHTER, ROLE_NONE };

  static GObjPropertyTable& LairTable();
  // The role of the list position, and the role a new troop takes (with room under the caps).
  Role RoleAt(int32_t index) const;
  Role FreeRole() const;
  int32_t IndexOf(int32_t troopId) const;
  // Adds the troop in the role, where the role's part of the list takes a new one.
  void PlaceTroop(int32_t id, Role role);
  bool HasRoomFor(Role role) const;
  bool IsUnplaced(int32_t troopId) const;
  // The troops of a loaded lair take their saved roles (GLairTroops.cpp).
  void PlaceSavedTroops();
  void SaveRoles(XmlNode* element) const;
  void LoadRoles(XmlNode* element);
  // Drops the troop at the index and lowers the count of its role; the killer's owner becomes
  // the destroyer when a home monster or a guard dies by a known hand.
  void DropTroopAt(int32_t index, GObj* killer);
  // The model number of TroopModelname, -1 when no model has that name.
  int32_t TroopModelNum() const { return m_TroopModelNum; }
  // The name and its model number, looked up once (an unknown name is logged then).
  void SetTroopModelname(const CStr& name);
  // A new monster of the lair at the enter point, added as a child; null when none is made.
  GTroop* NewMonster(const CStr& name);
  void CreateMonsters(int32_t count);
  void AddMissingZone(const char* suffix, float distance, float radius, int32_t kind);
  void SendTroopsToPlaces();
  // Home monsters go inside, guards to the deploy point; others and indices outside the list
  // get nothing.
  void SendTroopToPlace(int32_t index);
  static void Command(GTroop& troop, int32_t command, const GAIParam& param);

  // GLairUpdate.cpp.
  void UpdateState(float dt) override;
  void Reproduce();
  void Die();
  void UpdateAlarm();
  void HandOutTasks();
  bool HandOutDefend(GAITask& task);
  bool HandOutGrab(GAITask& task);
  void TakeTask(GAITask& task, GTroop& troop);
  // Strictly closer than its radius and the reach to a zone (of the kind, or any for -1).
  bool IsNearZone(const CVector& point, int32_t kind) const;
  // One defend task per troop of the lair against the intruder: only the tasks that its live
  // tasks against it lack are added, however often it is reported.
  void AddDefendTasks(int32_t intruderId);
  int32_t CountDefendTasks(int32_t intruderId);

  // GLairEvents.cpp.
  void OnZoneEntered(GObj& intruder, int32_t kind);
  void OnZoneStay(GObj& object, int32_t kind);
  void OnTroopDied(const GAIEvent& event);
  void OnEnemyNoticed(const GAIEvent& event);
  void OnTroopEntered(const GAIEvent& event);
  void Revive();

  // GLairReplication.cpp.
  // Tells the clients to drop the lair's visual; the next state packet creates it anew.
  void SendModelChange();
  void SendToNotified(const SimpleNetPacket& packet) const;
  // The alarm's on or off record, naming the lair.
  void SendAlarm(uint8_t command) const;
  // The notified player, null when nobody is or the player is gone.
  GObj* NotifiedPlayer() const;

  int32_t m_TroopModelNum = -1;
  // The troops' ids: the container owns them.
  std::vector<int32_t> m_Troops;
  // A loaded lair's saved roles, by troop and in saved order, and the saved troops that came
  // back and wait for their role until the zones are created.
  std::map<int32_t, Role> m_SavedRoles;
  std::vector<std::pair<int32_t, Role>> m_SavedOrder;
  std::vector<int32_t> m_Unplaced;
  TaskManager m_Tasks;
  CLairInfoPacket m_LastLairInfo;
};
