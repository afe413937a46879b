#pragma once
// What a perk is offered to: a game object, seen only as far as a perk needs it. The game
// objects are built later than these records; the object base class implements this.

#include "Server/param/GAIParam.h"
#include "core/stringvok.h"

class GModifier;

class IPerkTarget {
 public:
  // The object's run-time class name ("GPlayer", "GUnit", ...), which picks a perk's entry.
  virtual CStr GetPerkClassName() const = 0;
  // The current value of a named property, as the object's property system answers it.
  virtual GAIParam GetPerkProperty(const CStr& name) = 0;
  // Applies one modifier at once, not through the object's queue.
  virtual void ApplyPerkModifier(const GModifier& modifier) = 0;

 protected:
  ~IPerkTarget() = default;
};
