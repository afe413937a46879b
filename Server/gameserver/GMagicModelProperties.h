#pragma once
// GMagicModelProperties: the record of a spell model: its cost, school and level, the objects
// it may act on (classes, target groups, prototypes, relations through its actions), its start
// effect and its two lists of magic actions, "Action" (run while the spell works) and
// "Restore" (run afterwards to undo them). A spell that bars other spells from its targets
// (BlockedMagic) gets a blocking action at the end of its Action list and the matching
// unblocking action at the front of its Restore list.
//
// A target mask (an ApplyGroup, and a unit model's type mask) holds the race in bits 0-10,
// the group in bits 11-15 and the profession in bits 16-19.

#include <cstdint>
#include <memory>
#include <vector>

#include "Server/gameserver/EffectRef.h"
#include "Server/gameserver/GActionProperties.h"
#include "Server/gameserver/GModelProperties.h"
#include "core/CVector.h"
#include "core/stringvok.h"

class GObj;

class GMagicModelProperties : public GModelProperties {
 public:
  static constexpr int32_t kRaceBits = 0x7FF;
  static constexpr int32_t kGroupBits = 0xF800;
  static constexpr int32_t kProfessionBits = 0xF0000;

  GMagicModelProperties();
  ~GMagicModelProperties() override;

  // The model element's "Properties" child with its Action and Restore children, and the
  // model's ApplyGroup children.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  // Model names to numbers, SpawnedLP, and the blocking and unblocking actions.
  void ResolveModelNames() override;
  bool GetSpellStatistics(int32_t& manaCost, int32_t& power) const override;
  int32_t GetMagicSchool() const override { return MagicSchool; }

  // The spell may be barred from the target by a blocking spell: false when the target's
  // unit (or, with TroopExtend, any unit of its troop) carries this spell as blocked.
  virtual bool CanAffect(const CVector& position, GObj* caster, GObj* target) const;

  bool IsTargetClass(const CStr& className) const;
  // The relation levels of the first action, empty without actions.
  std::vector<int32_t> GetApplyGroupList() const;
  // Whether a caster of owner casterBelong may cast the spell on a target of owner
  // targetBelong made from the model: its target groups and the relations of its actions.
  bool CanApplyTo(int32_t casterBelong, int32_t targetBelong, int32_t targetModelNum) const;

  // The mask of an "ApplyGroup" element.
  static int32_t ReadTargetMask(XmlNode* element);

  int32_t ManaCost = 50;
  int32_t MagicSchool = -1;
  int32_t Level = -1;
  std::vector<int32_t> RequiredMagicNums;
  CStr RequiredMagic;
  int32_t Power = 0;
  int32_t SpawnedLP = 0;
  std::vector<EffectRef> StartEffect;
  std::vector<std::unique_ptr<GActionProperties>> Action;
  std::vector<std::unique_ptr<GActionProperties>> Restore;
  std::vector<CStr> TargetClasses{"GUnit", "GPlayer"};
  int32_t TroopExtend = 1;
  std::vector<int32_t> ApplyGroups;
  std::vector<int32_t> TargetPrototypeNums;
  CStr TargetPrototype;
  std::vector<int32_t> BlockedMagicNums;
  CStr BlockedMagic;

 private:
  void ReadProperties(XmlDocument* document, XmlNode* properties);
  void ReadActions(XmlDocument* document, XmlNode* properties, const char* name,
                   std::vector<std::unique_ptr<GActionProperties>>& list);
  // The actions that mark the targets as carrying this spell and bar the blocked ones (add),
  // or take both marks away again (sub).
  std::unique_ptr<GActionProperties> MakeBlockingAction(int32_t operation) const;
  bool PassesTargetGroups(int32_t targetModelNum) const;
  // The unit of a troop or unit target is not barred by this spell.
  bool IsUnblocked(GObj& unit) const;
};
