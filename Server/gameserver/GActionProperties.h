#pragma once
// GActionProperties: the description of one magic action of a spell model, read from an
// "Action" or "Restore" element: what it does (its type), to whom (the relations a target's
// owner may have toward the spell's owner), how often and how long, with which effects,
// property changes and script call. The spell model owns its descriptions.

#include <cstdint>
#include <vector>

#include "Server/gameserver/EffectRef.h"
#include "Server/param/GModifier.h"
#include "core/stringvok.h"

class XmlDocument;
class XmlNode;

class GActionProperties {
 public:
  GActionProperties() = default;
  virtual ~GActionProperties() = default;

  // Every attribute of the element in document order: the known names set their field, any
  // other name is a modifier of that property (names compare case-sensitively).
  virtual void LoadFromXML(XmlDocument* document, XmlNode* element);

  void AddModifier(const GModifier& modifier) { Modifiers.push_back(modifier); }
  // For a Spawn: the lp of the troop models its "modelname" modifiers create; 0 otherwise.
  int32_t GetSpawnedLP() const;

  // "Immediate", "toCreator", "toPlayer", "Explosion", "Spawn" or "Dispel"; any other text
  // only calls the script.
  CStr type = "Immediate";
  // Relation levels a target's owner may have toward the spell's owner.
  std::vector<int32_t> Relations;
  // No relation test at all.
  bool AllTargets = false;
  // The action lets a spell be cast on a target (the blocked-magic actions do not).
  bool Targeting = true;
  // Seconds between firings; always above 0.
  float period = 1.0f;
  // Seconds during which the action keeps firing.
  float timeout = 0.0f;
  std::vector<EffectRef> Effects;
  std::vector<GModifier> Modifiers;
  // A global script function called with the spell at each firing.
  CStr script;

 private:
  void ReadAttribute(const char* name, const char* value);
  void ReadTargets(const CStr& text);
};
