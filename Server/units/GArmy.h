#pragma once
// GArmy: the troops of one owner that a player orders as one body. It turns each order into
// AI commands for its troops (movement orders place them in a formation grouped by
// profession), keeps its position and facing as the mean of its troops, drops the troops that
// die or leave, deletes itself without troops, passes some troop events on to its own
// subscribers, makes idle troops retaliate when one of them is attacked, and acknowledges a
// selected army's orders to its player with a sound. It has no model record, no AI state and
// no units of its own; the troops are the container's objects, the list only names them.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GObj.h"

class GTroop;

class GArmy : public GObj {
  RT_DECLARE_CLASS(GArmy)

 public:
  // Order kinds of Command.
  static constexpr int32_t kWalk = 1;
  static constexpr int32_t kAttack = 2;
  static constexpr int32_t kRetaliate = 3;
  static constexpr int32_t kStop = 4;
  static constexpr int32_t kHide = 5;
  static constexpr int32_t kAttackWalk = 7;
  static constexpr int32_t kHold = 10;

  // Acknowledgement sounds of a selected army's orders.
  static constexpr uint8_t kWalkSound = 24;
  static constexpr uint8_t kAttackSound = 20;

  GArmy();
  ~GArmy() override;

  // A new army as constructed; nothing is taken from the source.
  Object* Clone() const override;

  // An army shows nothing of its own (its troops are what is seen): it is never replicated,
  // whatever engine model its model names.
  int InitFromProperties() override;
  void Remove() override;
  // Offers the perk to the troops in order until one takes it.
  int AcceptPerk(const GPerk& perk, bool apply) override;
  int OnEvent(const GAIEvent& event) override;
  // The move step and the loss of troops; GObj's own update does not run.
  void Update(float dt, int32_t kind) override;
  // Position and facing: the mean of the troops'.
  void MoveStep(float dt) override;
  GObj* GetChild(int index) override;
  // Takes a troop (exactly GTroop) out of its former parent and appends it.
  int AddChild(GObj* child) override;
  bool RemoveChild(GObj* child) override;
  void SetBelong(int32_t playerId) override;
  // Every troop stands its units around the point.
  void MoveTo(const CVector& pos) override;
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  // Its troops name the army as their parent, so the scene writer puts them inside its element.
  void SaveState(XmlDocument* document, XmlNode* element) override;

  // Script orders (GArmyOrders.cpp); each builds its parameters and calls Command.
  void WalkToName(const CStr& name) override;
  void WalkToObj(GObj* target) override;
  void WalkToID(int32_t id) override;
  void WalkToPos(const CVector& pos, const CVector& lookToPos) override;
  void AttackWalk(const GAIParam& param1, const GAIParam& param2) override;
  void AttackObj(GObj* target) override;
  void AttackID(int32_t id) override;
  void HoldPosition() override;
  void Hide() override;
  void Show() override;
  void StackOpen() override;
  void StackClose() override;
  void StackLoop() override;

  // The army's order: kind 1 walk or 7 attack-walk (p1 a point or an object id, p2 the facing
  // wanted), 2 attack and 10 hold (passed to every troop), any other kind passed to every
  // troop as it is. Answers the number of troops that got a command; a selected army's
  // player hears the acknowledgement only when some troop did.
  int Command(int32_t kind, const GAIParam& p1, const GAIParam& p2);
  // Places the troops in blocks by profession around the target, facing the direction (the
  // army's own facing when the direction is shorter than 0.001), and gives each its command.
  // The troop list is left in formation order, every troop once: the grouped ones first, then
  // those that join no group. False when no troop got a command.
  bool PlaceFormation(int32_t kind, const CVector& target, const CVector& direction);
  // Moves the units of every troop into the one with the most units.
  void MergeTroops();

  // The mean centre of the front rank of troops (the first ceil(sqrt(n)) of the list); the
  // army's position without troops.
  CVector GetCenter() const;
  int32_t GetUnitCount() const;
  int32_t GetLP() const;
  void Select();
  void Deselect();
  bool IsSelected() const { return (m_Flags & GOBJ_SELECTED) != 0; }
  // True while a troop attacks, retreats or grabs.
  bool IsInCombat() const;
  // The army's pace: the slowest MaxVelocity of its troops (kept when it has none).
  void UpdateSpeed();
  float GetSpeed() const { return m_Speed; }
  // Drops the deleted troops and those that left; an army left without troops deletes itself.
  void RemoveLostTroops(float dt);

  const std::vector<GTroop*>& GetTroops() const { return m_Troops; }

  int32_t TaskID = -1;
  int32_t LastDamageObjID = -1;

 private:
  // Walk and attack-walk to an object: a town, a chest or anything else.
  int CommandToObject(int32_t kind, const GAIParam& p1, const GAIParam& p2);
  int CommandToChest(int32_t kind, GObj& chest, const GAIParam& p1, const GAIParam& p2);
  // Pushes the command on every troop; answers the count.
  int CommandAll(int32_t kind, const GAIParam& p1, const GAIParam& p2);
  // The troop of the largest strength (a later one wins a tie), null without troops.
  GTroop* StrongestTroop() const;
  void Acknowledge(uint8_t code);
  // Troops other than the sender, with units, no civilians, not attacking the attacker yet.
  void Retaliate(const GAIEvent& event);
  // The facing of an order: the direction when it is long enough, else the army's own.
  CVector OrderFacing(const CVector& direction) const;
  // The army's own subscribers and parent hear the event at once.
  void Notify(int32_t eventId, const GAIParam& param1, const GAIParam& param2);

  std::vector<GTroop*> m_Troops;
  float m_Speed = 0.0f;
};
