#pragma once
// What the parameter values and repositories need to know about the game's models, behind a
// small interface: the model table lives in the object container, which is built later and
// installs itself here. With no table installed every lookup answers as an empty table does.

#include <cstdint>

#include "core/stringvok.h"

class IModelCatalog {
 public:
  virtual int32_t GetModelCount() const = 0;
  // "Unknown" for a number out of range.
  virtual CStr GetModelName(uint32_t modelNum) const = 0;
  // -1, with an error line in the log, for a name that no model has.
  virtual int32_t GetModelNum(const CStr& name) const = 0;
  // The class the model creates ("GChest", "GTroop", ...).
  virtual CStr GetClassName(int32_t modelNum) const = 0;
  // The resource type of a chest model's properties; asked only of "GChest" models.
  virtual int32_t GetChestResourceType(int32_t modelNum) const = 0;

 protected:
  ~IModelCatalog() = default;
};

// The model table of the running game; null when none is loaded.
extern IModelCatalog* g_ModelCatalog;

namespace model_catalog {
int32_t Count();
bool Contains(int32_t modelNum);
CStr NameOf(uint32_t modelNum);
int32_t NumOf(const CStr& name);
// A model of class "GChest".
bool IsChest(int32_t modelNum);
// The chest resource type, -1 unless the model is a chest.
int32_t ResourceTypeOf(int32_t modelNum);
}  // namespace model_catalog
