#pragma once
// GAction: one running magic action of a spell object. It fires at its first call and then
// once per period of its description while its time-out lasts, and reports "finished" (1) on
// every call after the time-out has run out. Each firing calls the description's script and
// does what its type says to the targets, the spell's creator, the targets' players or the
// place of the spell; every property change goes out as a modifier queued on the receiver.

#include <cstdint>
#include <vector>

class GActionProperties;
class GModifier;
class GObj;
class XmlDocument;
class XmlNode;

class GAction {
 public:
  // The description stays the spell model's.
  explicit GAction(const GActionProperties& properties);
  virtual ~GAction() = default;
  GAction(const GAction&) = default;
  GAction& operator=(const GAction&) = default;

  // dt: the tick length in seconds; spell: the spell object running the action. 1 when the
  // action had finished before this call, else 0.
  virtual int Execute(float dt, const std::vector<GObj*>& targets, GObj& spell);
  // "TimeOut" and "Period", each left alone when absent.
  virtual void Load(XmlDocument* document, XmlNode* element);
  virtual void Save(XmlDocument* document, XmlNode* element) const;

  const GActionProperties& GetProperties() const { return *m_Properties; }
  float GetTimeOut() const { return TimeOut; }
  float GetPeriod() const { return Period; }

 private:
  void CallScript(GObj& spell) const;
  void Fire(const std::vector<GObj*>& targets, GObj& spell) const;
  void Immediate(const std::vector<GObj*>& targets, GObj& spell) const;
  void ToCreator(GObj& spell) const;
  void ToPlayer(const std::vector<GObj*>& targets, GObj& spell) const;
  void Explosion(const std::vector<GObj*>& targets, GObj& spell) const;
  void Spawn(GObj& spell) const;
  // A troop of the model for the spell's owner; false when the player's lp refuses it.
  bool SpawnTroop(int32_t modelNum, float facing, GObj& spell) const;
  void Dispel(const std::vector<GObj*>& targets, GObj& spell) const;

  // The flag and relation tests of a target.
  bool IsAlive(const GObj& target) const;
  bool PassesRelation(const GObj& target, const GObj& spell) const;
  // A copy of the modifier marked as sent by the spell's creator and made by its model.
  static GModifier Stamped(const GModifier& modifier, const GObj& spell);
  void QueueModifiers(GObj& receiver, const GObj& spell) const;
  void ShowEffects(GObj& object) const;
  // Units and players show the effects of the modifiers they receive.
  void ShowEffectsOnCharacter(GObj& object) const;

  const GActionProperties* m_Properties;
  // Seconds of firing left, and to the next firing (0: the next call fires).
  float TimeOut;
  float Period = 0.0f;
};
