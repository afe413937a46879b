/*
 * Runs a spell's actions on its targets until they finish, then its restores, then marks the spell
 * deleted; it also fills the spell's packets, saves and loads its state and serves its script
 * variables. InitFromModel builds the two running lists from the model record and has to come
 * before RunActions and LoadState, because neither adds an entry to them. Both lists go through
 * RunList, whose result decides whether the next stage starts.
 */
#include "Server/gameserver/GMagic.h"

#include <algorithm>
#include <cmath>

#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GMagicModelProperties.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/MagicSupport.h"
#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
// The clients drop a deleted spell's node after this many milliseconds.
constexpr int32_t kRemovalMs = 1000;

int GetObjList(ScriptContext& context) {
  const GMagic* self = context.GetObjectOf<GMagic>(0);
  const char* className = context.GetString(1);
  // A script call on an object that is gone or is no GMagic gets a default GAIParam instead of
  // failing.
  return context.PushParam(self ? self->GetObjList(className) : GAIParam());
}

int Var(ScriptContext& context) {
  GMagic* self = context.GetObjectOf<GMagic>(0);
  const char* name = context.GetString(1);
  return context.PushParam(self ? self->Var(CStr(name ? name : "")) : GAIParam());
}

int SetVar(ScriptContext& context) {
  GMagic* self = context.GetObjectOf<GMagic>(0);
  const char* name = context.GetString(1);
  const GAIParam* value = context.GetParam(2);
  if (self && value) self->SetVar(CStr(name ? name : ""), *value);
  return 0;
}

const ExportRow kMagicExports[] = {
    ExportMethod("GetObjList", GetObjList, "GAIParam", "const char * ClassName", ""),
    ExportMethod("Var", Var, "GAIParam", "const char* VarName", ""),
    ExportMethod("SetVar", SetVar, "void", "const char* VarName, GAIParam& rValue", ""),
    ExportEnd(),
};

}  // namespace

RT_IMPLEMENT_CLASS(GMagic, GAllocObj, kMagicExports)

GMagic::GMagic() { m_Flags |= GOBJ_VISIBLE; }

GMagic::~GMagic() = default;

Object* GMagic::Clone() const { return new GMagic(); }

const GMagicModelProperties* GMagic::GetModelProperties() const {
  const GModelTable* models = magic::Models();
  if (!models || m_ModelNum < 0 || m_ModelNum >= models->GetModelCount()) return nullptr;
  // The cast yields null when the model's record belongs to another kind of model, so callers have
  // one null test for a bad number and a wrong kind.
  return dynamic_cast<const GMagicModelProperties*>(models->GetModel(static_cast<uint32_t>(m_ModelNum)).Properties);
}

const GMagicModelProperties* GMagic::InitFromModel() {
  // The qualified name bypasses a subclass's override, so the base lookup is used here whatever
  // the spell's class.
  const GMagicModelProperties* properties = GMagic::GetModelProperties();
  // Cleared before the test below, so that a failed lookup leaves no actions from an earlier
  // model.
  m_Actions.clear();
  m_Restores.clear();
  if (!properties) {
    // Both spell classes write the flying spell's text.
    VOK_LOG(LOG_INFO, "Warning: GFlyMagic properties undefined!");
    return nullptr;
  }
  // A non-null record proves that the table exists and that m_ModelNum is in range, so neither is
  // tested again.
  m_EngineModelID = magic::Models()->GetModel(static_cast<uint32_t>(m_ModelNum)).EngineModelID;
  for (const auto& action : properties->Action) m_Actions.emplace_back(*action);
  for (const auto& action : properties->Restore) m_Restores.emplace_back(*action);
  return properties;
}

bool GMagic::RunList(std::vector<GAction>& list, float dt, const std::vector<GObj*>& targets, GObj& spell) {
  bool finished = true;
  // Execute stands left of && so that it runs for each action even after an earlier one was
  // unfinished. With the operands swapped, a first action still busy would keep the second from
  // running in that tick. An empty list counts as finished.
  for (GAction& action : list) finished = action.Execute(dt, targets, spell) == 1 && finished;
  return finished;
}

bool GMagic::DoActions(float dt, const std::vector<GObj*>& targets) { return RunList(m_Actions, dt, targets, *this); }

bool GMagic::DoRestores(float dt, const std::vector<GObj*>& targets) { return RunList(m_Restores, dt, targets, *this); }

void GMagic::RunActions(float dt, const std::vector<GObj*>& targets) {
  // The restores start in the same tick in which the last action finishes. While they need more
  // ticks, DoActions is still called first each time and must go on returning true. A spell with
  // both lists empty is marked deleted on its first run.
  if (!DoActions(dt, targets)) return;
  if (DoRestores(dt, targets)) SetDeletedStatus(-1);
}

std::vector<GObj*> GMagic::LiveObjects(const std::vector<int32_t>& ids) {
  std::vector<GObj*> objects;
  for (int32_t id : ids) {
    // Ids are looked up afresh because a target may have gone since the ids were stored; a pointer
    // kept that long could dangle.
    GObj* object = magic::FindObject(id);
    if (object && (object->m_Flags & GOBJ_DELETED) == 0) objects.push_back(object);
  }
  return objects;
}

void GMagic::EndEffect() {
  const AIServices* ai = GetAIServices();
  // Without AI services the restores get a time step of 0.
  if (DoRestores(ai ? ai->GetTimeStep() : 0.0f, LiveObjects(Targets))) SetDeletedStatus(-1);
}

void GMagic::ShowStartEffects(const GMagicModelProperties& properties) {
  magic::ShowEffects(*this, properties.StartEffect);
}

void GMagic::FillServerPacket(CServerPacket& packet) {
  GAllocObj::FillServerPacket(packet);
  // Set after the base class has filled the packet, so that this class number is the one that
  // stays.
  packet.NetClass = CLASS_GFLYMAGIC;
  // The clamp keeps a length slightly above 1 from turning asin into NaN. The sign makes a
  // downward direction a positive pitch: z = -0.6 gives asin(0.6), about 36.87 degrees, and the
  // cast below cuts it to 36.
  const float sine = std::clamp(-m_Dir.z, -1.0f, 1.0f);
  // NaN passes the clamp: it gives a level spell.
  const float pitch = std::isnan(sine) ? 0.0f : std::asin(sine) * kDegreesPerRadian;
  packet.Reserved = static_cast<int16_t>(pitch);
  if (m_Flags & GOBJ_DELETED) packet.TimeMs = kRemovalMs;
}

void GMagic::SendState() {
  if ((m_Flags & GOBJ_VISIBLE) == 0) return;
  SendServerRecord();
  // Cleared after the send: the deleted spell's record goes out once, and later calls return at
  // the flag test above.
  if (m_Flags & GOBJ_DELETED) m_Flags &= ~static_cast<uint32_t>(GOBJ_VISIBLE);
}

void GMagic::SaveList(XmlDocument* document, XmlNode* element, const char* name, const std::vector<GAction>& list) {
  for (const GAction& action : list) action.Save(document, xml_children::AddChild(document, element, name).get());
}

void GMagic::LoadList(XmlDocument* document, XmlNode* element, const char* name, std::vector<GAction>& list) {
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  std::size_t index = 0;
  // Saved elements are matched to running actions by position alone, so the lists must already
  // stand in the order in which they were saved. With three saved elements and two actions the
  // third element is ignored; with fewer elements the remaining actions keep their state.
  for (bool more = element->FirstChild(child.get(), name); more && index < list.size();
       more = child->NextSibling(child.get(), name)) {
    if (child->IsKind(XML_ELEMENT)) list[index++].Load(document, child.get());
  }
}

void GMagic::SaveState(XmlDocument* document, XmlNode* element) {
  GAllocObj::SaveState(document, element);
  element->SetAttribute("StartPos", magic::FormatVector(StartPos).c_str());
  element->SetAttribute("TargetPos", magic::FormatVector(TargetPos).c_str());
  element->SetAttribute("TargetObjID", CStr::format_("%d", TargetObjID).c_str());
  SaveList(document, element, "Action", m_Actions);
  SaveList(document, element, "Restore", m_Restores);
  for (const auto& [name, value] : m_Variables) {
    ref_ptr<XmlNode> variable = xml_children::AddChild(document, element, "Variable");
    variable->SetAttribute("name", name.c_str());
    // The value is written into the same element as the name, and LoadState reads both back from
    // there.
    value.SaveToXML(variable.get());
  }
}

void GMagic::LoadState(XmlDocument* document, XmlNode* element) {
  GAllocObj::LoadState(document, element);
  ReadVectorAttr(element, "StartPos", StartPos);
  ReadVectorAttr(element, "TargetPos", TargetPos);
  ReadIntAttr(element, "TargetObjID", TargetObjID);
  LoadList(document, element, "Action", m_Actions);
  LoadList(document, element, "Restore", m_Restores);
  ref_ptr<XmlNode> variable = document->CreateNode(XML_NONE, nullptr);
  for (bool more = element->FirstChild(variable.get(), "Variable"); more;
       more = variable->NextSibling(variable.get(), "Variable")) {
    CStr name;
    if (!variable->IsKind(XML_ELEMENT) || !ReadTextAttr(variable.get(), "name", name) || name.empty()) continue;
    // A saved variable replaces one of the same name; variables that the element does not mention
    // stay as they are.
    m_Variables[name].LoadFromXML(variable.get());
  }
}

GAIParam GMagic::GetObjList(const char* className) const {
  const CStr wanted(className ? className : "");
  const bool all = wanted.empty() || wanted == "all" || wanted == "All";
  std::vector<int32_t> ids;
  for (int32_t id : Targets) {
    if (all) {
      ids.push_back(id);
      // Taken without a lookup, so this list may hold ids of objects that no longer exist.
      continue;
    }
    if (magic::IsClass(magic::FindObject(id), wanted.c_str())) ids.push_back(id);
  }
  GAIParam list;
  list.SetNumList(ids);
  return list;
}

// The lookup inserts a missing name, so merely reading a variable makes it part of the next saved
// state.
GAIParam GMagic::Var(const CStr& name) { return m_Variables[name]; }

void GMagic::SetVar(const CStr& name, const GAIParam& value) { m_Variables[name] = value; }
