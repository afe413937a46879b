/*
 * Forwards model questions to the installed table and supplies the answers itself while there is
 * none. Contains is the gate for the rest: without a table the count is 0, so every number is
 * outside.
 */
#include "Server/param/ModelCatalog.h"

#include "core/Log.h"

IModelCatalog* g_ModelCatalog = nullptr;

namespace model_catalog {

int32_t Count() { return g_ModelCatalog ? g_ModelCatalog->GetModelCount() : 0; }

bool Contains(int32_t modelNum) { return modelNum >= 0 && modelNum < Count(); }

CStr NameOf(uint32_t modelNum) {
  if (g_ModelCatalog) return g_ModelCatalog->GetModelName(modelNum);
  return "Unknown";
}

int32_t NumOf(const CStr& name) {
  if (g_ModelCatalog) return g_ModelCatalog->GetModelNum(name);
  VOK_LOGF(LOG_INFO, "Error: No model <%s> registered", name.c_str());
  return -1;
}

bool IsChest(int32_t modelNum) {
  // Contains comes first because it also proves that the table pointer is not null.
  return Contains(modelNum) && g_ModelCatalog->GetClassName(modelNum) == CStr("GChest");
}

int32_t ResourceTypeOf(int32_t modelNum) {
  return IsChest(modelNum) ? g_ModelCatalog->GetChestResourceType(modelNum) : -1;
}

}  // namespace model_catalog
