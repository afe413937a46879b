#pragma once
// GTroop: the group of units of one unit model that players and the computer command. It
// creates its units from its model, keeps them as its children in formation order, walks
// them in formation, gains experience and promotion levels (which its units share) and
// carries goods. Its AI state is run by the troop handlers; its update, events and
// replication come with those. Its property names, perks and saved state are
// GTroopProperties.cpp and GTroopSave.cpp.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "Server/ai/GAIState.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GPathSearch.h"
#include "Server/param/Repository.h"
#include "Server/units/GUnitTroop.h"
#include "Server/units/UnitRecords.h"

class GArmy;
class AIManager;
class GTroopModelProperties;
class GUnit;
class GUnitModelProperties;

// Property ids of the troop.
enum GTroopPropertyId : int32_t {
  TROOP_PROP_CUR_EXP = 19,
  TROOP_PROP_PERKS = 25,
  TROOP_PROP_PROMO_LEVEL = 37,
  TROOP_PROP_REPOSITORY = 38,
};

class GTroop : public GObj, public GAIState, public GUnitTroop {
  RT_DECLARE_CLASS(GTroop)

 public:
  // The AI command that sends a unit to a point.
  static constexpr int32_t kGoToCommand = 2;
  // The path point number that makes the troop walk at its own speed, not the army's.
  static constexpr int32_t kOwnSpeedPathNum = -10;

  struct UnitEntry {
    GUnit* Unit = nullptr;
    int32_t PathNum = 0;
  };

  GTroop();
  ~GTroop() override;

  // A new troop as constructed: no units, no path, no model record.
  Object* Clone() const override;

  GAIStateBase* GetAIState() override { return this; }
  Repository* GetRepository() override { return &m_Repository; }
  int InitFromProperties() override;
  void CreateChildren() override;
  int AddChild(GObj* child) override;
  GObj* GetChild(int index) override;
  void SetBelong(int32_t playerId) override;
  void Remove() override;
  int ApplyModifier(const GModifier& modifier) override;
  void SaveToXML(XmlDocument* document, XmlNode* element) override;
  void CreateZones() override;
  // The AI step, the modifiers and AfterMove (GTroopUpdate.cpp).
  void Update(float dt, int32_t kind) override;
  // Events of the units and of other objects (GTroopEvents.cpp).
  int OnEvent(const GAIEvent& event) override;
  // Tells the clients the troop's position, life, panel, goods, artifacts and the magic on its
  // units, each record only when it differs from the last one sent.
  void SendState() override;
  void MoveStep(float /*dt*/) override {}
  void HandleClientCommand(const CClientPacket&) override {}
  // Turns the troop and stands its units on their slots around its centre.
  void SetRotation(float radians) override;
  // Stands the units on their slots around the point; the troop's own position stays.
  void MoveTo(const CVector& pos) override;
  // Detaches a unit or an artifact.
  bool RemoveChild(GObj* child) override;
  // Takes off the artifacts before the goods are dropped at the troop's place.
  bool PrepareDrop(CVector& place) override;
  // The goods' count, else 1 for an equipped artifact of the model.
  int GetThingAmount(const char* modelName) override;
  // From the goods first, else one equipped artifact of the model, which ends its effect.
  int GiveUpThing(const char* modelName, int32_t amount) override;

  // Artifacts (GTroopArtifacts.cpp), at most four, carried as chests over the troop. The
  // player's inventory commands call these; an index outside the list does nothing.
  static constexpr int32_t kMaxArtifacts = 4;
  // Makes one piece of the goods' artifact item at the index a carried artifact.
  void EquipArtifact(int32_t index);
  // The artifact ends its effect and goes back into the goods.
  void UnequipArtifact(int32_t index);
  void UnequipAllArtifacts();
  // The artifact ends its effect and lies down near the troop as a thing of nobody.
  void DropArtifact(int32_t index);
  // The goods' item at the index lies down near the troop.
  void DropThing(int32_t index);
  // Every artifact is made anew from its model and the old ones go.
  void RebuildArtifacts();
  // Every artifact ends its effect; their models, in list order.
  std::vector<int32_t> EndArtifactEffects();
  // The list is emptied and an artifact of each model is made and put on, acting on the units
  // the troop has now.
  void RecreateArtifacts(const std::vector<int32_t>& models);
  int32_t GetArtifactCount() const { return static_cast<int32_t>(m_Artifacts.size()); }
  // Null outside the list or when the artifact is gone.
  GObj* GetArtifact(int32_t index) const;

  // Properties (GTroopProperties.cpp).
  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;
  // 1 when the perk is new to the troop, usable by it and taken by one of its units; the
  // troop keeps a perk it was offered even when it cannot use it.
  int AcceptPerk(const GPerk& perk, bool refuse) override;
  static void RegisterPropertyName(const CStr& name, int32_t id, int32_t flag);
  // The troop's property names; repeated calls change nothing.
  static void RegisterProperties();

  // The run-time state of a save game (GTroopSave.cpp); a troop keeps none of the base keys.
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;

  // GUnitTroop.
  float GetTroopSpeed() const override { return GetCurrentSpeed(); }
  float GetDistanceToTarget() const override;
  CVector GetTroopDirection() const override { return m_Dir; }

  // Units.
  void AttachUnit(GUnit* unit);
  void UpdateSpeedAndRadius();
  void AddNewUnits(int32_t count);
  void RemoveLastUnits(int32_t count);
  // Empties the unit list and hands its units over (a merge into another troop).
  std::vector<GUnit*> TakeUnits();
  // The per-tick bookkeeping: found gold to the owner, the total hit points, and the troop's
  // death once no unit lives (with dt > 0).
  void AfterMove(float dt);
  void Select();
  void Deselect();
  bool HasActiveUnits() const;
  int32_t GetDefaultAmount() const;
  int32_t GetAmount() const { return static_cast<int32_t>(m_Units.size()); }
  const std::vector<UnitEntry>& GetUnits() const { return m_Units; }
  const GTroopModelProperties* GetModelProperties() const { return m_pProp; }

  // Levels and experience.
  bool CanUpgrade() const;
  void SetPromoLevel(int32_t level);
  bool Upgrade();

  // Formation (GTroopMovement.cpp; the geometry is GTroopFormation's).
  void MoveUnitsInFormation(const CVector& target, const CVector& direction);
  void MoveUnitsToSlots(const CVector& target, const CVector& direction, const std::vector<int32_t>& indexes);
  CVector GetCenter() const;
  float GetCurrentSpeed() const;
  CVector& GetDirectionRef() { return m_Dir; }
  void RedirectUnit(int32_t unitId);
  CVector GetInterceptPoint(const CVector& chaser, float speed) const;
  void ShowDestinationMarker();
  // 2 x the unit radius + RANK_dist: of the first unit, else of the unit model's first level as
  // the model's Scale sizes it.
  float GetSpacing() const;
  // Point i of the path at height 0; the zero vector without a path or outside its points.
  CVector GetPathPoint(int32_t i) const;

  // The path walk (TroopPathHandlers.cpp): every unit's path point number, and the rear units
  // leading.
  void SetUnitPathNums(int32_t pathNum);
  void ReverseUnits();

  // Registers the troop AI handlers with the manager, in their fixed order.
  static void RegisterAIFunctions(AIManager& manager);

  int32_t m_DotMarker = -1;
  int32_t m_CrossMarker = -1;
  CStr m_UnitPathText;
  int32_t m_LastAttackerTroop = -1;
  int32_t TaskID = -1;
  bool ArtifactListChanged = false;
  std::unique_ptr<GPathSearch> Path;
  int32_t PathNum = -1;
  int32_t PathNumIncrement = 1;
  CVector TargetPos;
  std::vector<int32_t> KnownTroopIDs;
  std::vector<int32_t> FreeUnitIDs;
  CVector FormationDir{1.0f, 0.0f, 0.0f};
  int32_t lp = 1;
  int32_t DisbandAllow = 1;
  int32_t m_TownID = -1;
  int32_t m_UpgradePrice = -1;
  int32_t m_UnitPrice = -1;
  float MaxVelocity = 100.0f;
  Repository m_Repository;
  float m_TotalHp = 0.0f;
  int32_t PromoLevel = 0;
  float Cur_Exp = 0.0f;
  float ExpMult = 1.0f;
  float ExpTransfer = 0.0f;
  float m_Strength = 0.0f;
  // The ids of the perks the troop was offered, in ascending order.
  std::set<int32_t> m_Perks;

 private:
  static GObjPropertyTable& TroopPropertyTable();

  // The unit model's record, null when the troop makes no units of class GUnit.
  const GUnitModelProperties* UnitModel() const;
  // Creates unit number index of a troop of amount units on its slot, attached.
  GUnit* CreateUnit(int32_t index, int32_t amount, float spacing);
  void UpdateStrength();
  void ApplyExperience(const GModifier& modifier, bool transfer);
  // Every other troop of the player's armies receives the share as experience of its own.
  void PassExperienceOn(float share);
  // A new unit is offered the perks of the troop's player, as the units it joins were.
  void OfferPlayerPerks(GUnit& unit);
  static bool IsArtifactObject(GObj* object);
  void AttachArtifact(GObj& artifact);
  // A carried artifact of the model, attached; null when none could be made.
  GObj* CreateArtifact(int32_t modelNum);
  // Ends the artifact's effect and takes it off the list; its model, -1 outside the list.
  int32_t TakeOffArtifact(int32_t index);
  // The slots of the listed units around the target after the spot search.
  void PlaceSlots(std::vector<CVector>& slots, const std::vector<int32_t>& indexes, const CVector& target);
  void SendUnitTo(UnitEntry& entry, const CVector& point, int32_t pathNum);
  int32_t FindUnitIndex(int32_t unitId) const;
  // Sends the record to the owning player's peer; nothing without one.
  void SendToPlayer(const SimpleNetPacket& packet);
  // The owner's log line: the troop's model name and what happened ("nextL", "loseT").
  void SendLogStat(const char* what);
  void PassGoldToPlayer();
  // A unit that reached its slot; each unit is listed once.
  void NoteFreeUnit(int32_t unitId);
  void DrawDebugText() const;
  void DrawPath() const;
  // The troop turns against the object when it is an active enemy troop it is not fighting.
  void TurnAgainst(const GAIParam& enemy);
  // The army the troop belongs to, null when its parent is none or no army.
  GArmy* GetArmy() const;

  std::vector<UnitEntry> m_Units;
  // The carried artifacts' object ids, in the order they were put on.
  std::vector<int32_t> m_Artifacts;
  const GTroopModelProperties* m_pProp = nullptr;

  // The records last sent (GTroopReplication.cpp); their headers as constructed, so the first
  // pass sends.
  CTroopPositionPacket m_LastPositionPacket = EmptyRecord<CTroopPositionPacket>();
  CTroopLifePacket m_LastLifePacket = EmptyRecord<CTroopLifePacket>();
  CTroopInfoPacket m_LastInfoPacket = EmptyRecord<CTroopInfoPacket>();
  CMagicOnTroopPacket m_LastMagicPacket = EmptyRecord<CMagicOnTroopPacket>();
  // The clients show marks of the magic on the troop: an empty list must clear them once.
  bool m_MagicOnTroopSent = false;
};
