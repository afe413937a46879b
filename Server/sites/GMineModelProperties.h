#pragma once
// GMineModelProperties: the record of a mine model: its zones, the resource its troops load
// (a chest model, resolved by name once every model is known) and how much one troop loads
// per visit.

#include <cstdint>

#include "Server/sites/GBuildingModelProperties.h"
#include "core/stringvok.h"

class GMineModelProperties final : public GBuildingModelProperties {
 public:
  // A resource model that names no chest model.
  static constexpr int32_t kNoResourceType = -1;

  // The zones, then "ResourceModel" and "LoadingAmount" of the "Properties" element.
  void LoadFromXML(XmlDocument* document, XmlNode* element) override;
  // The resource model's number and resource type; a model of another class is logged.
  void ResolveModelNames() override;
  bool GetMineLoad(int32_t& resourceModel, int32_t& loadingAmount) const override {
    resourceModel = ResourceModel;
    loadingAmount = LoadingAmount;
    return true;
  }

  // The chest model's resource type; kNoResourceType when the name gives no chest model.
  int32_t ResourceType = kNoResourceType;
  // -1 until resolved, and when no model has the name: such a mine gives nothing.
  int32_t ResourceModel = -1;
  int32_t LoadingAmount = 50;
  CStr ResourceModelName;
};

// Makes "GMine" models load a GMineModelProperties.
void RegisterMineModelProperties();
