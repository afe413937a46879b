#pragma once
// GSelectMagic: the spell that acts on chosen objects (a blessing on a troop, a curse on a
// unit). It does not move and sends no state of its own to the clients. The caster gives it
// its targets; each tick it runs its actions on those that still exist, and deletes itself
// when its Restore list has finished.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GMagic.h"
#include "Server/gameserver/GMagicModelProperties.h"

// A targeted spell's model record adds nothing to the spell's.
class GSelectMagicModelProperties : public GMagicModelProperties {};

class GSelectMagic : public GMagic {
  RT_DECLARE_CLASS(GSelectMagic)

 public:
  GSelectMagic();
  ~GSelectMagic() override;

  Object* Clone() const override;
  int InitFromProperties() override;
  void Update(float dt, int32_t kind) override;
  void SendState() override {}
  void MoveStep(float) override {}
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;
  // Sets the position only: the spell stays out of the spatial grid.
  void MoveTo(const CVector& pos) override;
  const GMagicModelProperties* GetModelProperties() const override { return m_Properties; }

  // Chooses the objects of a target class among the objects, their first children and their
  // parents, with the whole troop of a unit when the model extends to troops.
  virtual void SelectTargets(const CVector& unused, const std::vector<GObj*>& objects);
  // Ends the spell at once when a blocking spell bars the object; otherwise chooses it.
  virtual void LaunchToID(int32_t objId);
  void AddObjID(int32_t objId);

  // The chosen targets, each once, in the order of choice.
  std::vector<int32_t> ObjIDs;

 private:
  const GMagicModelProperties& Model() const;

  const GSelectMagicModelProperties* m_Properties = nullptr;
};
