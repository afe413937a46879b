// The troop's run-time state in a save game: its orders' bookkeeping, formation, path and AI
// state as attributes and children of its "Runtime" element. The units save themselves
// inside the troop's element; their path point numbers wait here until they are attached.

#include <vector>

#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/ListText.h"
#include "Server/param/XmlChildren.h"
#include "Server/units/GTroop.h"
#include "Server/units/GUnit.h"
#include "Server/units/UnitSaveKeys.h"
#include "core/XmlDocument.h"

namespace {

// The leadership a troop costs: a saved value beyond it is no troop's.
constexpr int32_t kMaxTroopLp = 1000000;

// A list of ids, written only when it holds any.
void SetIdList(XmlNode* element, const char* name, const std::vector<int32_t>& ids) {
  if (!ids.empty()) element->SetAttribute(name, FormatIntList(ids).c_str());
}

// The list is emptied; a saved one gives its ids but -1.
void ReadIdList(XmlNode* element, const char* name, std::vector<int32_t>& ids) {
  ids.clear();
  CStr text;
  if (!ReadTextAttr(element, name, text)) return;
  std::vector<int32_t> read;
  ParseWordIntList(text, read);
  for (int32_t id : read) {
    if (id != -1) ids.push_back(id);
  }
}

}  // namespace

void GTroop::SaveState(XmlDocument* document, XmlNode* element) {
  WriteIntAttr(element, "lp", lp);
  WriteIntAttr(element, "TaskID", TaskID);
  std::vector<int32_t> pathNums;
  for (const UnitEntry& entry : m_Units) pathNums.push_back(entry.PathNum);
  SetIdList(element, "UnitPathNums", pathNums);
  element->SetAttribute("ArtifactListChanged", ArtifactListChanged ? "1" : "0");
  // The troop keeps none of the base keys, its selection neither; the units carry theirs.
  element->SetAttribute("Selected", (m_Flags & GOBJ_SELECTED) ? "1" : "0");
  WriteVectorAttr(element, "TargetPos", TargetPos);
  SetIdList(element, "KnownTroopIDs", KnownTroopIDs);
  SetIdList(element, "FreeUnitIDs", FreeUnitIDs);
  WriteFloatAttr(element, "ExpMult", ExpMult);
  WriteFloatAttr(element, "ExpTransfer", ExpTransfer);
  WriteVectorAttr(element, "FormationDir", FormationDir);
  WriteFloatAttr(element, "MaxVelocity", MaxVelocity);
  WriteIntAttr(element, "PathNum", PathNum);
  WriteIntAttr(element, "PathNumIncrement", PathNumIncrement);
  // A running count-down (the menace's pause between warnings) goes on where it stood.
  if (IsTimeOutSet()) WriteFloatAttr(element, "TimeOut", m_TimeOut);
  // The base object's flags are not part of a troop's state; a troop that stays inside a site
  // is hidden, and its decision machine does not hide it again after a load.
  if (m_Flags & GOBJ_HIDDEN) element->SetAttribute("Hidden", "1");
  if (Path) Path->Save(xml_children::AddChild(document, element, "Path").get());
  Save(document, xml_children::AddChild(document, element, "AI").get());
}

void GTroop::LoadState(XmlDocument* document, XmlNode* element) {
  ReadCounterAttr(element, "lp", lp, -kMaxTroopLp, kMaxTroopLp, m_Name);
  ReadIntAttr(element, "TaskID", TaskID);
  ReadTextAttr(element, "UnitPathNums", m_UnitPathText);
  ReadBoolAttr(element, "ArtifactListChanged", ArtifactListChanged);
  ReadSelection(element, m_Flags);
  ReadVectorAttr(element, "TargetPos", TargetPos);
  ReadIdList(element, "KnownTroopIDs", KnownTroopIDs);
  ReadIdList(element, "FreeUnitIDs", FreeUnitIDs);
  ReadFloatAttr(element, "ExpMult", ExpMult);
  ReadFloatAttr(element, "ExpTransfer", ExpTransfer);
  ReadVectorAttr(element, "FormationDir", FormationDir);
  ReadFloatAttr(element, "MaxVelocity", MaxVelocity);
  ReadIntAttr(element, "PathNum", PathNum);
  // The walk steps one point forward or back.
  ReadCounterAttr(element, "PathNumIncrement", PathNumIncrement, -1, 1, m_Name);
  if (element->GetAttribute("TimeOut")) {
    float timeOut = 0.0f;
    ReadFloatAttr(element, "TimeOut", timeOut);
    SetTimeOut(timeOut);
  }
  bool hidden = false;
  ReadBoolAttr(element, "Hidden", hidden);
  if (hidden) m_Flags |= GOBJ_HIDDEN;
  // The clients hear of the artifacts again.
  ArtifactListChanged = true;
  Path.reset();
  ref_ptr<XmlNode> path = xml_children::FindChild(document, element, "Path");
  if (!path->IsNull() && path->HasContent()) {
    Path = std::make_unique<GPathSearch>();
    Path->Load(path.get());
  }
  ref_ptr<XmlNode> ai = xml_children::FindChild(document, element, "AI");
  if (!ai->IsNull() && ai->HasContent()) Load(document, ai.get());
}
