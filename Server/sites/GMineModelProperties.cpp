/*
 * Loads a mine model in two steps. LoadFromXML keeps only the name of the resource model, as that
 * model may not be known yet. ResolveModelNames, run once the models are loaded, turns the name
 * into a model number and reads the resource type from the chest's record.
 */
#include "Server/sites/GMineModelProperties.h"

#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

GModelProperties* NewMineRecord() { return new GMineModelProperties(); }

}  // namespace

void GMineModelProperties::LoadFromXML(XmlDocument* document, XmlNode* element) {
  GBuildingModelProperties::LoadFromXML(document, element);
  if (!document || !element || element->IsNull()) return;
  ref_ptr<XmlNode> properties = xml_children::FindChild(document, element, "Properties");
  if (properties->IsNull()) return;
  ReadTextAttr(properties.get(), "ResourceModel", ResourceModelName);
  ReadIntAttr(properties.get(), "LoadingAmount", LoadingAmount);
}

void GMineModelProperties::ResolveModelNames() {
  const GObjContainer* container = GObjContainer::Instance();
  if (!container) return;
  const GModelTable& models = container->m_Models;
  ResourceModel = models.GetModelNum(ResourceModelName);
  if (ResourceModel == -1) return;
  if (models.GetClassName(ResourceModel) != CStr("GChest")) {
    VOK_LOG(LOG_INFO, CStr("error: GMineModelProperties::LoadFromXML() resource model <") + ResourceModelName +
                          "> is not of GChest class");
    // ResourceModel keeps the number found here, while ResourceType is left untouched.
    return;
  }
  const GModelProperties* chest = models.GetModel(static_cast<uint32_t>(ResourceModel)).Properties;
  // A chest model without a record counts as type 0, not as kNoResourceType.
  ResourceType = chest ? chest->GetChestResourceType() : 0;
}

void RegisterMineModelProperties() { RegisterModelProperties("GMine", &NewMineRecord); }
