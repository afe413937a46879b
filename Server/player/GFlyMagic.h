#pragma once
// GFlyMagic: the spell that travels (a fireball, a bolt). Launched from a start point toward a
// target point or object, it flies on a ballistic arc or in a straight line, computed in
// closed form from its launch values and flight time, and stops when it reaches the target
// point, meets the ground, overshoots, or (cast by a player) touches another player's avatar.
// From then on it stays there and runs its actions on the objects of its target classes
// within its radius, and deletes itself when its Restore list has finished.
//
// Positions are server coordinates; the ground height is asked in client coordinates.

#include <cstdint>
#include <vector>

#include "Server/gameserver/GMagic.h"
#include "Server/gameserver/GMagicModelProperties.h"

class GFlyMagicModelProperties : public GMagicModelProperties {
 public:
  // The spell's record, then the flight's attributes of "Properties".
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;

  // Vertical acceleration (server units per second squared); above 0.01 in size the launch
  // is ballistic.
  float Gravitation = 0.0f;
  // Speed over the ground of a ballistic flight, speed along the line of a straight one;
  // always above 0.
  float HorizontalVelocity = 14.0f;
  // Kept with the model; no flight uses it.
  float MaxAngle = 30.0f;
  // The radius the spell works in once it has stopped.
  float TargetRadius = 0.5f;
  // Nonzero: the spell appears at its target point in its first step.
  int32_t AreaMode = 0;
};

class GFlyMagic : public GMagic {
  RT_DECLARE_CLASS(GFlyMagic)

 public:
  GFlyMagic();
  ~GFlyMagic() override;

  Object* Clone() const override;
  int InitFromProperties() override;
  void Update(float dt, int32_t kind) override;
  void MoveStep(float dt) override;
  void LoadState(XmlDocument* document, XmlNode* element) override;
  void SaveState(XmlDocument* document, XmlNode* element) override;
  // Sets the position only: the spell stays out of the spatial grid.
  void MoveTo(const CVector& pos) override;
  const GMagicModelProperties* GetModelProperties() const override { return m_Properties; }

  // Server coordinates.
  virtual void LaunchAtObject(const CVector& start, int32_t objId);
  virtual void Launch(const CVector& start, const CVector& target);
  // Client coordinates.
  virtual void LaunchToName(const CVector& start, const CStr& name);
  virtual void LaunchToID(const CVector& start, int32_t objId);
  virtual void LaunchToPos(const CVector& start, const CVector& target);

  float FlightTime = 0.0f;
  CVector StartVelocity;
  bool Reached = false;
  bool PlayerOwned = false;

 private:
  // The model's record, or the defaults for a model without one.
  const GFlyMagicModelProperties& Flight() const;
  CVector StartVelocityFor(const CVector& start, const CVector& target) const;
  // The aim ahead of a moving unit; false, with the aim untouched, when it cannot be led.
  bool LeadUnit(const GObj& unit, const CVector& start, CVector& aim) const;
  // Stops at the ground, beyond the target or at an enemy avatar; true when it stopped.
  bool StopAtGround(const CVector& next);
  bool StopBeyondTarget(const CVector& next);
  bool MeetsEnemyAvatar() const;
  void StopAt(const CVector& pos);
  std::vector<GObj*> FindTargets() const;

  const GFlyMagicModelProperties* m_Properties = nullptr;
};
