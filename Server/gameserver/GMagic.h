#pragma once
// GMagic: a spell in play, made from a spell model (GMagicModelProperties). It holds one
// running action per entry of the model's Action and Restore lists, the objects it acted on in
// its last update and the script variables of its model's scripts. Its subclasses say where it
// works: GFlyMagic flies to a place and acts on what is there, GSelectMagic acts on chosen
// objects. Each tick the subclass gathers the targets and runs the Action list on them; once
// every action has finished it runs the Restore list, and when that has finished too the spell
// deletes itself.

#include <cstdint>
#include <map>
#include <vector>

#include "Server/gameserver/GAction.h"
#include "Server/gameserver/GAllocObj.h"
#include "core/CVector.h"
#include "core/stringvok.h"

class GMagicModelProperties;

class GMagic : public GAllocObj {
  RT_DECLARE_CLASS(GMagic)

 public:
  GMagic();
  ~GMagic() override;

  Object* Clone() const override;
  // Replicated while flag GOBJ_VISIBLE is set, whether or not the spell has an engine model;
  // the record of a deleted spell is its last one.
  void SendState() override;
  void FillServerPacket(CServerPacket& packet) override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;

  // Ends the spell early: the Restore list runs on the targets that still exist, and the spell
  // is deleted once it has finished.
  virtual void EndEffect();
  // The record of the spell's model; null when the model has none of a spell.
  virtual const GMagicModelProperties* GetModelProperties() const;

  // Each runs every entry of its list with the tick length and the targets; true only when
  // every entry had finished.
  bool DoActions(float dt, const std::vector<GObj*>& targets);
  bool DoRestores(float dt, const std::vector<GObj*>& targets);
  void ShowStartEffects(const GMagicModelProperties& properties);

  // Script methods. Every target id for "", "all" or "All"; else those whose object still
  // exists and is of exactly the class.
  GAIParam GetObjList(const char* className) const;
  // A variable not yet known is made, undefined.
  GAIParam Var(const CStr& name);
  void SetVar(const CStr& name, const GAIParam& value);

  CVector StartPos;
  CVector TargetPos;
  int32_t TargetObjID = 0;
  // The object ids the spell acted on in its last update.
  std::vector<int32_t> Targets;

 protected:
  // The first steps of a spell made from its model: the model's record, the engine model of
  // its entry and one running action per entry of the record's lists. Null, with a warning in
  // the log, when the model has no spell record; the spell then has no actions.
  const GMagicModelProperties* InitFromModel();
  // The objects of the ids that exist and are not marked deleted, in order.
  static std::vector<GObj*> LiveObjects(const std::vector<int32_t>& ids);
  // Actions, then restores, then the deletion: a tick's work once the targets are known.
  void RunActions(float dt, const std::vector<GObj*>& targets);

  std::vector<GAction> m_Actions;
  std::vector<GAction> m_Restores;
  // Ordered by byte-wise comparison of the names.
  std::map<CStr, GAIParam> m_Variables;

 private:
  static bool RunList(std::vector<GAction>& list, float dt, const std::vector<GObj*>& targets, GObj& spell);
  static void SaveList(XmlDocument* document, XmlNode* element, const char* name, const std::vector<GAction>& list);
  static void LoadList(XmlDocument* document, XmlNode* element, const char* name, std::vector<GAction>& list);
};
