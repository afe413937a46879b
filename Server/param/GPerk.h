#pragma once
// A perk: an upgrade the player buys with experience. A server perk holds, per target class,
// limitations the object must meet and modifiers applied to it at once when it does. A
// client-side perk is only a flag whose id the client tests.

#include <cstdint>
#include <map>
#include <vector>

#include "Server/param/GAIParam.h"
#include "Server/param/GModifier.h"
#include "Server/param/PerkTarget.h"
#include "core/stringvok.h"

class XmlDocument;
class XmlNode;

// Flags of the client-side perks, by their "ID" text.
enum GPerkClientFlag : int32_t {
  PERK_SPY = 1,
  PERK_LAIR_EXPERT = 2,
  PERK_X_RAY = 8,
  PERK_NODE_MASTER = 16,
};

// The property must equal Value, or with Negate differ from it.
struct GPerkLimitation {
  CStr PropertyName;
  GAIParam Value;
  bool Negate = false;
};

struct GPerkClassEntry {
  std::vector<GPerkLimitation> Limitations;
  std::vector<GModifier> Modifiers;
};

class GPerk {
 public:
  // What CheckLimitations answers.
  static constexpr int32_t PERK_APPLIED = 0;
  static constexpr int32_t PERK_NOT_FOR_CLASS = 1;
  static constexpr int32_t PERK_LIMITED = 2;

  // Reads a "Perk" element. Absent attributes take their defaults; an "Action" without a
  // target class is skipped.
  void LoadFromXML(XmlDocument* document, XmlNode* element);

  // PERK_NOT_FOR_CLASS when no entry names the object's class; PERK_LIMITED when a limitation
  // fails (nothing applied); otherwise every modifier of the entry is applied: PERK_APPLIED.
  int32_t CheckLimitations(IPerkTarget& object) const;
  // True when the entry of the object's class has a limitation the object fails (nothing is
  // applied).
  bool IsLimitedFor(IPerkTarget& object) const;

  // Price in experience points.
  int32_t xp = 10;
  int32_t ID = 0;
  bool ServerSide = true;
  CStr Name;
  // By run-time class name, compared byte by byte.
  std::map<CStr, GPerkClassEntry> entries;

 private:
  void LoadAction(XmlDocument* document, XmlNode* action);
};
