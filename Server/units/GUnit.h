#pragma once
// GUnit: one soldier or creature, always a child of a troop. It takes its figures from its
// model's level record, runs its decision matrix through its own AI state, moves on the fine
// passability grid (which it also marks with its priority, so that others keep clear), follows
// the paths its handlers search, and tells the clients its state when that changes.
//
// Its blows land through timed events and its damage, statuses and figures change through
// queued modifiers. The unit's property names and its saved state are GUnitProperties.cpp and
// GUnitSave.cpp.

#include <cstdint>
#include <memory>
#include <vector>

#include "Server/ai/GAIState.h"
#include "Server/gameserver/GAllocObj.h"
#include "Server/gameserver/GPathSearch.h"
#include "Server/param/Repository.h"

class AIManager;
class GUnitModelProperties;
struct GUnitLevelProperties;
class GUnitTroop;
class PassMap;

enum GUnitPriority : uint8_t {
  PRIORITY_UNIT_DEAD = 0,
  PRIORITY_UNIT_WALK = 2,
  PRIORITY_UNIT_RUN = 4,
  PRIORITY_UNIT_STAY = 6,
  PRIORITY_UNIT_ATTACKRUN = 8,
  PRIORITY_UNIT_ATTACK = 10,
};

// Property ids of the unit; 8 and 9 are the mana of the global numbering, which the unit
// answers without naming them.
enum GUnitPropertyId : int32_t {
  UNIT_PROP_MANA = 8,
  UNIT_PROP_MAX_MANA = 9,
  UNIT_PROP_MPR = 10,
  UNIT_PROP_HP = 26,
  UNIT_PROP_MAXHP = 27,
  UNIT_PROP_HPR = 28,
  UNIT_PROP_MELEE_MAGIC_LIST = 29,
  UNIT_PROP_MAGIC_LIST = 30,
  UNIT_PROP_MELEE_DAMAGE = 31,
  UNIT_PROP_ARMOR = 32,
  UNIT_PROP_SHOT_DIST = 33,
  UNIT_PROP_FOV = 34,
  UNIT_PROP_WALK_SPEED = 35,
  UNIT_PROP_LIFE_LIMITED_BY_TTL = 36,
};

// Signals of the movement steps (FollowPath, TurnTo).
enum GUnitMoveSignal : int32_t { MOVE_GOING = 0, MOVE_DONE = 1, MOVE_FAILED = 2 };

class GUnit : public GAllocObj, public GAIState {
  RT_DECLARE_CLASS(GUnit)

 public:
  // The AI command that starts the dying.
  static constexpr int32_t kDieCommand = 7;

  GUnit();
  ~GUnit() override;

  // A new unit with the constructor's defaults.
  Object* Clone() const override;

  static void SetPassMap(PassMap* grid);
  static void SetFinePassMap(PassMap* grid);
  static PassMap* GetPassMap();
  static PassMap* GetFinePassMap();
  // The pairs of units the separation step has compared since the program started: the work
  // of the step, which benchmarks and tests measure.
  static uint64_t GetSeparationPairTests();

  GAIStateBase* GetAIState() override { return this; }
  int InitFromProperties() override;
  void Update(float dt, int32_t kind) override;
  void SendState() override;
  void MoveStep(float dt) override;
  // The status step after the move (dying, time to live, poisoning, mana, the laden look).
  void UpdateState(float dt) override;
  int AddChild(GObj* child) override;
  void SaveToXML(XmlDocument* document, XmlNode* element) override;
  void MoveTo(const CVector& pos) override;
  void Ressurection() override;
  // GE_MAKE_STRIKE and GE_MAKE_SHOT deal the blow at the target in Param1.
  int OnEvent(const GAIEvent& event) override;
  // Hit points, statuses, figures, spell lists and mana (GUnitModifiers.cpp, GUnitCombat.cpp).
  int ApplyModifier(const GModifier& modifier) override;
  // Takes a spell out of the unit's list; the spell itself stays.
  bool RemoveChild(GObj* child) override;

  // Properties (GUnitProperties.cpp).
  bool GetPropertyById(int32_t id, GAIParam& out) override;
  // The model's values at the unit's level.
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;
  // 1 when the unit takes the perk; never while it is being loaded or when refused.
  int AcceptPerk(const GPerk& perk, bool refuse) override;
  static void RegisterPropertyName(const CStr& name, int32_t id, int32_t flag);
  // The unit's property names; repeated calls change nothing.
  static void RegisterProperties();

  // The run-time state of a save game (GUnitSave.cpp). A saved unit takes its saved level
  // before its properties, which are saved as far as they differ from that level's.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;
  // A magic list as the text of a repository value.
  static CStr MagicListText(const Repository& magic);

  // Applies the level's figures: the first call copies them, a later one adds the differences
  // to the old level so that modifiers in force keep their effect.
  void SetPromoLevel(int32_t level);
  void MarkFootprint();
  void UnmarkFootprint();
  bool CanStandAt(const CVector& p) const;
  // CanPlaceAt, and true on a level without a spatial grid.
  bool Placeable(const CVector& p) const;
  int32_t FollowPath(float dt);
  int32_t TurnTo(float dt, const CVector& direction);
  float GetFormationSpeed();
  // The nearest point to in where the unit fits (rings of ColRadius, at most 50 units out).
  bool FindFreePosition(const CVector& in, CVector& out);
  GAIParam GetCommandParam1();
  // The nearest enemy in a circle of the radius ahead of the unit, -1 when none; the unit's
  // subscribers hear of a found unit (GE_NOTICE_ENEMY with its troop).
  int32_t FindEnemy(float radius);
  // A free spot beside this unit from which the attacker strikes it: ahead, to either side or
  // behind, as seen from the attacker; false when the attacker fits at none.
  bool FindAttackPosition(GUnit& attacker, CVector& out);

  // Registers the unit AI handlers with the manager, in their fixed order.
  static void RegisterAIFunctions(AIManager& manager);

  // The level record of PromoLevel; null before the properties are applied.
  const GUnitLevelProperties* GetLevelRecord() const;
  // The troop holding the unit, null when the parent is none or no troop.
  GUnitTroop* GetTroop();
  // Shows another engine model: the clients drop the present look (unless a create is already
  // due) and create the unit anew with the next record.
  void SwitchEngineModel(int32_t engineModel);
  // Replaces the path by a new, empty search object.
  GPathSearch& NewPath();
  void DeletePath() { Path.reset(); }
  // The game rules' speed factor of the coarse cell under the unit.
  float SpeedFactorHere() const;

  float BlockDelay = 0.0f;
  float MaxVelocity = 2.0f;
  float AngleSpeed = 360.0f;
  float StrikeDist = 0.9f;
  float CurAttackRadius = 20.0f;
  float hp = 100.0f;
  float LastDamageTimeStamp = 0.0f;
  int32_t LastAttackerID = -1;
  std::unique_ptr<GPathSearch> Path;
  int32_t PathNum = -1;
  uint8_t Priority = PRIORITY_UNIT_STAY;
  float Tension = 0.0f;
  const GUnitModelProperties* m_pProp = nullptr;
  float maxhp = 100.0f;
  float hpr = 0.33f;
  float Mana = 0.0f;
  float MaxMana = 0.0f;
  float mpr = 1.0f;
  float ManaTransfer = 0.0f;
  float WalkSpeed = 2.0f;
  float RunSpeed = 5.0f;
  float fov = 20.0f;
  float AttackRadius = 10.0f;
  float Attack = 0.0f;
  float CriticalHit = 0.0f;
  float Armor = 0.0f;
  CVector Resist{0.0f, 0.0f, 0.0f};
  float MeleeDamage[2] = {0.0f, 0.0f};
  float ShotDist = 25.0f;
  float AttackDelay = 2.0f;
  std::vector<int32_t> MeleeMagicList;
  std::vector<int32_t> RangeMagicList;
  Repository BlockedMagic;
  Repository AppliedMagic;
  int32_t CurMagic = 0;
  float SlowingTimeout = 0.0f;
  float FreezingTimeout = 0.0f;
  float PoisoningTimeout = 0.0f;
  int32_t PoisonEffectID = -1;
  int32_t FreezeEffectID = -1;
  int32_t SlowEffectID = -1;
  float ThinkDelay = 1.5f;
  int32_t TroopModelNum = -1;
  int32_t StrikeNumber = 0;
  int32_t LastEnemyID = 0;
  std::vector<GObj*> m_Spells;
  int32_t PromoLevel = -1;
  bool LifeLimitedByTTL = false;
  int32_t m_LastSentAction = 0;
  CPositionPacket m_LastPositionPacket;

 private:
  // What MarkFootprint put on the fine grid, so that UnmarkFootprint takes off exactly that.
  bool m_Marked = false;
  uint8_t m_MarkedPriority = 0;
  CVector m_MarkedPos;
  float m_MarkedSide = 0.0f;

  void ApplyFirstLevel(const GUnitLevelProperties& level);
  void ApplyLevelChange(const GUnitLevelProperties& from, const GUnitLevelProperties& to);
  void UpdateMaxMana();
  // Combat (GUnitCombat.cpp).
  void MakeStrike(int32_t targetId);
  void MakeShot(int32_t targetId);
  // Where a strike's or shot's spell starts: ahead of the unit, raised.
  CVector SpellPoint() const;
  // Makes the spell model's object under the name and launches it at the target; true when
  // it was made.
  bool CastAt(int32_t spellModel, const char* name, const CVector& from, GObj& target);
  void ApplyHitPoints(const GModifier& modifier);
  // Vampirism, experience, the attack notice and the tolerance, for a loss of delta.
  void CreditAttacker(GObj& attacker, const CStr& name, float delta);
  // Killed by a critical hit: gibbed, and dying without a fall.
  void CutDown();
  // The other modifiers (GUnitModifiers.cpp); false for a name they do not know.
  const GUnitLevelProperties& FirstLevel() const;
  bool ApplyLifeOrStatus(const GModifier& modifier);
  bool ApplyStatistic(const GModifier& modifier);
  bool ApplyMagic(const GModifier& modifier);
  void ApplyMana(const GModifier& modifier);
  void UpdateStatusEffects();
  void DrawDebugText();
  void CountDownPoisoning(float dt);
  // The troop's goods choose between the model's own look and the laden one.
  void UpdateLadenModel(GObj& troop);
  // The displacements of the separation among the units (this one last) and the moves of the
  // others; answers this unit's own displacement.
  CVector Separate();
  // One path step toward the target point; the signal of FollowPath.
  int32_t StepToward(float dt, const CVector& target, bool lastPoint);
  // Takes the chests within reach of the point into the troop's goods.
  void PickUpThings(const CVector& at);
  void TurnToward(float dt, const CVector& dir, float cosine);
  // The displacement that the units overlapping the unit placed at p push it by.
  CVector CrowdPush(const CVector& p);
  void EndOfPath();
  void LeaveGrids();
  void EnterGrids();

  static GObjPropertyTable& UnitPropertyTable();
  // PromoLevel as read from a save, brought into the model's levels with a log line.
  void ClipLoadedPromoLevel();

  static PassMap* s_Coarse;
  static PassMap* s_Fine;
};
