/*
 * Keeps one map from class name to record factory and gives the base record its empty answers. A
 * class has to be registered before CreateModelProperties is asked for it, since a missing name
 * yields null.
 */
#include "Server/gameserver/GModelProperties.h"

#include <map>
#include <string>

namespace {

GModelProperties* NewBaseRecord() { return new GModelProperties(); }

// The map is built on the first call, so even a registration made during static initialisation
// finds it ready.
std::map<std::string, ModelPropertiesFactory>& Factories() {
  static std::map<std::string, ModelPropertiesFactory> factories = {{"GObj", &NewBaseRecord}};
  return factories;
}

}  // namespace

void GModelProperties::LoadFromXML(XmlDocument*, XmlNode*) {}

void GModelProperties::ResolveModelNames() {}

bool GModelProperties::GetUnitStatistics(GUnitStatistics&) const { return false; }

bool GModelProperties::GetTroopStatistics(int32_t&, int32_t&) const { return false; }

bool GModelProperties::GetSpellStatistics(int32_t&, int32_t&) const { return false; }

bool GModelProperties::GetMineLoad(int32_t&, int32_t&) const { return false; }

ModelPropertiesFactory RegisterModelProperties(const CStr& className, ModelPropertiesFactory factory) {
  auto& factories = Factories();
  const std::string key(className.c_str());
  auto found = factories.find(key);
  // Copied out before the map changes, because the erase below invalidates found and an assignment
  // overwrites the old pointer.
  const ModelPropertiesFactory previous = found == factories.end() ? nullptr : found->second;
  if (factory) {
    factories[key] = factory;
  } else if (found != factories.end()) {
    factories.erase(found);
  }
  return previous;
}

GModelProperties* CreateModelProperties(const CStr& className) {
  auto& factories = Factories();
  auto found = factories.find(std::string(className.c_str()));
  return found == factories.end() ? nullptr : found->second();
}
