#pragma once
// GChest: a thing that lies on the ground, a heap of a resource or an item with an amount. A
// unit that walks over it takes what it holds into its troop's goods. The same class is the
// carried form of an artifact: while a troop holds it, it follows the troop and works its
// model's spell actions on the troop or its units, and its restores when the troop lets go.
//
// States: 0 new, 1 lying down (animation 8), 2 lying (idle animations 0, 1 and 12), 3 taken
// (the pick-up effect, then gone), 4 carried, 5 carried and restoring.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GMagic.h"
#include "Server/net/packets/SimpleNetPacket.h"
#include "Server/param/Repository.h"

class GChestModelProperties;

enum GChestState : int32_t {
  CHEST_NEW = 0,
  CHEST_LYING_DOWN = 1,
  CHEST_LYING = 2,
  CHEST_TAKEN = 3,
  CHEST_CARRIED = 4,
  CHEST_RESTORING = 5,
};

enum GChestPropertyId : int32_t {
  PROP_CHEST_AMOUNT = 64,
};

class GChest : public GMagic {
  RT_DECLARE_CLASS(GChest)

 public:
  // Animations of a chest.
  static constexpr int32_t kIdleAnimation = 0;
  static constexpr int32_t kIdleAnimation2 = 1;
  static constexpr int32_t kLieDownAnimation = 8;
  static constexpr int32_t kRareIdleAnimation = 12;

  GChest();
  ~GChest() override;

  Object* Clone() const override;
  // The model's record, amount, engine model and actions; a model of another class or
  // without a record removes the chest with a warning.
  int InitFromProperties() override;

  bool GetPropertyById(int32_t id, GAIParam& out) override;
  bool GetDefaultProperty(int32_t id, GAIParam& out) override;
  int32_t GetPropertyFlag(int32_t id) override;
  void CollectPropertyNames(PropertyNameMap& names) override;
  void CollectPropertyIds(PropertyIdSet& ids) override;
  int32_t GetPropertyId(const CStr& name) override;
  CStr GetPropertyName(int32_t id) override;
  bool SetPropertyById(int32_t id, const GAIParam& value) override;

  void Update(float dt, int32_t kind) override;
  void SendState() override;
  void FillServerPacket(CServerPacket& packet) override;
  // "amount" changes the amount, with the model's default amount as the base value.
  int ApplyModifier(const GModifier& modifier) override;
  // A chest that was lying lies down again; a level's chest reads its "Amount".
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;
  // A chest on the ground moves its cells on the spatial grid with it.
  void MoveTo(const CVector& pos) override;
  // The carrier lets go: the restores run, and the chest goes once they have finished.
  void EndEffect() override;
  const GMagicModelProperties* GetModelProperties() const override;

  void SetAmount(int32_t amount) { m_Amount = amount; }
  // Carried from now on, at the offset from the parent.
  void SetOffset(const CVector& offset);
  // The item and amount the chest holds; it is empty and taken afterwards.
  RepositoryItem TakeContents();
  // The objects the carried chest's actions work on: the carrier when its class is a target
  // class, and a troop's units when "GUnit" is one. Nothing for a null or deleted carrier.
  void CollectTargets(std::vector<GObj*>& targets, GObj* carrier) const;
  // Neither taken nor carried.
  bool IsLying() const { return m_State <= CHEST_LYING; }

  static void RegisterProperties();

  int32_t m_Amount = 0;
  int32_t m_State = CHEST_NEW;
  CVector m_Offset;
  const GChestModelProperties* m_ChestProperties = nullptr;
  CChestInfoPacket m_LastChestInfo;

 private:
  static GObjPropertyTable& ChestTable();
  void DrawDebug() const;
  void StartLyingDown();
  void ChooseIdleAnimation();
  void Vanish();
  // The parent that carries the chest; null when it is gone or deleted.
  GObj* LiveCarrier();
  // Follows the carrier; false when it is gone (the chest is then removed).
  bool FollowCarrier(std::vector<GObj*>& targets);
  void SendChestInfo();
};
