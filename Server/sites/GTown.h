#pragma once
// GTown: a building with a stock of goods, free inhabitants and a ladder of levels copied from
// its model. Every tick it grows, gains or loses prosperity by whether it can feed itself,
// rises when it holds what the next level needs and falls when prosperity runs low; every two
// seconds it eats, produces and works its tasks: peasant troops fetch missing goods from the
// mines it knows, and guard troops of its army "Guards" go for the enemies its troops notice.
// Troops on its square see its prices and trade offers; players take its quests against
// enemy lairs and buy troops in it. It tells the clients its state, sell list and quests.
//
// The town names its troops and armies by id: the container owns them, and one that is gone
// is skipped.

#include <cstdint>
#include <vector>

#include "Server/ai/TaskManager.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/param/Repository.h"
#include "Server/sites/GBuilding.h"
#include "Server/sites/GTownLevel.h"

class GArmy;
class GTownModelProperties;
class GTroop;

enum GTownState : int32_t {
  TS_REPRODUCE_WAIT = 0,
  TS_REPRODUCE = 1,
  TS_DEFEND = 2,
  TS_PROMOTE = 3,
  TS_REDUCE = 4,
  TS_DYING = 5,
  TS_DEAD = 6,
};

enum GTownPropertyId : int32_t {
  PROP_TOWN_REPOSITORY = 38,
  PROP_TOWN_CUR_LEVEL = 39,
  PROP_TOWN_LEVEL_NAME = 40,
  PROP_TOWN_LEVEL_POPULATION = 41,
  PROP_TOWN_LEVEL_MAX_POPULATION = 42,
  PROP_TOWN_LEVEL_NEED_RESOURCE = 43,
  PROP_TOWN_LEVEL_PEASANTS = 44,
  PROP_TOWN_LEVEL_GUARDS = 45,
  PROP_TOWN_LEVEL_CARAVANS = 46,
  PROP_TOWN_LEVEL_SELL_LIST = 47,
  PROP_TOWN_LEVEL_ENGINE_MODEL_ID = 48,
  PROP_TOWN_LEVEL_ENGINE_MODEL_NAME = 49,
  PROP_TOWN_LEVEL_CONSUMPTION = 50,
  PROP_TOWN_LEVEL_PRODUCTION = 51,
  PROP_TOWN_PROSPERITY = 52,
  PROP_TOWN_PROSPERITY_REGENERATION = 53,
  PROP_TOWN_CUR_POPULATION = 60,
};

// A quest a mission script shows in the town.
struct TownScriptQuest {
  int32_t QuestID = 0;
  int32_t complete = 0;
};

// A mine the town sends its peasants to; Cost is the horizontal distance to its enter point.
struct TownMineEntry {
  int32_t ObjID = -1;
  int32_t ResourceType = -1;
  float Cost = 0.0f;
  float t = 0.0f;
};

class GTown : public GBuilding {
  RT_DECLARE_CLASS(GTown)

 public:
  // Text ids of the client's string table.
  static constexpr int32_t kTextNewLairQuest = 8000;
  static constexpr int32_t kTextLairQuest = 8001;
  static constexpr int32_t kTextTradeOffer = 8002;
  static constexpr int32_t kTextTradeOfferBox = 8005;
  // AI commands the town gives its troops.
  static constexpr int32_t kCommandWalk = 1;
  static constexpr int32_t kCommandGoInside = 5;
  static constexpr int32_t kCommandHarvest = 9;
  static constexpr int32_t kArmyCommandTask = 6;
  // Seconds.
  static constexpr float kProductionPeriod = 2.0f;
  static constexpr float kDesirePeriod = 70.0f;
  static constexpr float kTaskTTL = 60.0f;
  static constexpr float kQuestTTL = 180.0f;
  static constexpr int32_t kLairQuestReward = 300;

  GTown();
  ~GTown() override;

  Object* Clone() const override;
  bool NeedsSend() const override { return true; }
  void Remove() override;
  int InitFromProperties() override;
  Repository* GetRepository() override { return &m_Repository; }

  // Properties (GTownProperties.cpp).
  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;

  // Events (GTownEvents.cpp).
  int OnEvent(const GAIEvent& event) override;
  // The town step (GTownUpdate.cpp).
  void Update(float dt, int32_t kind) override;
  // The server record as a town, then the town-info record (GTownReplication.cpp).
  void SendState() override;
  // "curlevel" moves the town to another level and announces it.
  int ApplyModifier(const GModifier& modifier) override;
  // The child troop at the index; null outside the list.
  GObj* GetChild(int index) override;
  // Troops and armies become the town's, with its owner; anything else is the building's.
  int AddChild(GObj* child) override;
  bool RemoveChild(GObj* child) override;
  void SetBelong(int32_t playerId) override;
  void CreateZones() override;
  // "TownName : <name>".
  void LogDebugInfo() override;
  // Saved levels, troops, armies and run-time state (GTownSave.cpp).
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveToXML(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;

  // The level CurLevel indexes; null when it indexes none.
  GTownLevel* CurrentLevel();
  const GTownLevel* CurrentLevel() const;
  const GTownModelProperties* TownModel() const;
  int32_t GetLevelCount() const { return static_cast<int32_t>(m_Levels.size()); }
  // The level clamped to the list, prosperity at its middle; nothing sent.
  void SetCurLevel(int32_t level);

  // The live child troops and armies, in order.
  std::vector<GTroop*> GetTroops() const;
  std::vector<GArmy*> GetArmies() const;
  int32_t CountTroopUnits() const;
  int32_t CountArmyUnits() const;
  int32_t CountUnits() const { return CountTroopUnits() + CountArmyUnits(); }
  // The first child army named exactly "Guards"; null without one.
  GArmy* FindGuardsArmy() const;
  // The id of the nearest known mine of the type; -1 without one.
  int32_t FindCheapestMine(int32_t resourceType) const;
  // The troop model the town still lacks among its peasants or guards; -1 when none.
  int32_t NextPeasantModel() const;
  int32_t NextGuardModel() const;
  // Forgets mines that are gone and learns the mines of the container.
  void RefreshKnownMines();
  // The current level's sell list to every client, eight models a record.
  void SendSellList();

  // Trade and quests (GTownQuests.cpp). A bought troop at the enter point, ordered to the
  // deploy point; its id, or -1 for a model that is no troop.
  int32_t CreateTroop(int32_t modelNum, int32_t ownerId);
  // A player takes a quest. False for -1, a task the town does not offer, a lair quest that is
  // already taken or a trade offered to another player's troop.
  bool SubscribeQuest(int32_t taskId, int32_t playerObjId);
  void OfferDynamicQuest(int32_t taskType, const GAIParam& param1, const GAIParam& param2);
  void StartQuest(int32_t questId);
  void DeleteQuest(int32_t questId);

  static void RegisterProperties();

  std::vector<TownScriptQuest> m_ScriptQuests;
  TaskManager DynamicQuests;
  // Seconds.
  float ReproductTimeOut = 15.0f;
  float ReproductRemain = 15.0f;
  float NewDesireRemain = 0.0f;
  std::vector<GTownLevel> m_Levels;
  int32_t CurLevel = 0;
  float Prosperity = 50.0f;
  float ProsperityRegeneration = 0.55f;
  int32_t CurPopulation = 0;
  Repository m_Repository;
  std::vector<int32_t> m_TroopIDs;
  std::vector<int32_t> m_ArmyIDs;
  std::vector<TownMineEntry> m_KnownMines;
  TaskManager m_TaskManager;
  int32_t m_State = TS_REPRODUCE_WAIT;
  CTownInfoPacket m_LastTownInfo;

 private:
  static GObjPropertyTable& TownTable();
  // The model's description of the current level's name; null without one.
  const GTownLevelDesc* CurrentLevelDesc() const;
  bool SetLevelProperty(GTownLevel& level, int32_t id, const GAIParam& value);
  void LoadLevel(XmlNode* element);

  // Update steps.
  void ExpireQuests();
  void LookForNeededGoods(float dt);
  void StateStep(float dt);
  void WaitStep(float dt);
  void Promote();
  void Reduce();
  void Die();
  void Produce();
  void WorkTasks();
  void WorkHarvestTask(GAITask& task);
  void WorkGrabTask(GAITask& task);
  void HirePeasant();
  void HireGuard();
  // The hired troop's id, -1 when none was made.
  GTroop* Hire(int32_t modelNum, const char* suffix, bool paid);
  // The new level's sell list and model to the clients, then the effect unless told not to.
  void AnnounceLevel(bool withEffect);
  void DrawDebug() const;
  // Tells the clients to drop the town's visual before it is made anew with another model.
  void SendModelDestroy() const;
  void FillTownInfo(CTownInfoPacket& packet) const;
  int32_t CountChildTroops(int32_t modelNum) const;

  // Events.
  void OnSquareEnter(GTroop& troop);
  void OnSquareStay(GTroop& troop);
  void OnSquareLeave(GTroop& troop);
  void SetPrices(GTroop& troop, int32_t relation);
  void OnObjectDie(const GAIEvent& event);
  void OnGuardTaskEnd(const GAIEvent& event);
  void OnTroopArrives(GTroop& troop);
  int32_t RelationTo(const GObj& other) const;
  bool IsChildTroop(int32_t id) const;

  // Quests.
  void OfferLairQuest(const GAIParam& lairId);
  void OfferTrade(const GAIParam& troopId, const GAIParam& offer);
  bool TakeLairQuest(GAITask& quest, int32_t playerObjId);
  bool AcceptTrade(GAITask& quest, int32_t playerObjId);
  void SendQuestClosed(const GAITask& quest) const;
  void RewardQuestTaker(const GAITask& quest, int32_t killerId);
};
