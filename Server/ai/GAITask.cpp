/*
 * Writes a task to an XML element, reads it back and builds a one-line debug text. Type and status
 * are stored as names: NameOf turns a value into a name for saving and display, and ValueOf
 * searches the same tables when loading. The enum value is the table index, so the order of each
 * table has to match its enum.
 */
#include "Server/ai/GAITask.h"

#include "Server/ai/AIXml.h"
#include "Server/gameserver/XmlAttributes.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

// Saved names, by value.
const char* const kTypeNames[] = {"TT_UNKNOWN", "TT_PATROL", "TT_DEFEND", "TT_GRAB", "TT_HARVEST", "TT_BRING"};
// Covers 0 to 3 only. TS_TIMED_OUT is 4, so NameOf answers its fallback for it.
const char* const kStatusNames[] = {"TS_AWAIT", "TS_PROCESSED", "TS_BREAKED", "TS_ACCOMPLISHED"};
// The debug display's shorter forms.
const char* const kTypeTexts[] = {" Unknown", " TT_PATROL ", " TT_DEFEND ", " TT_GRAB ", " TT_HARVEST ", " TT_BRING "};
const char* const kStatusTexts[] = {" TS_AWAIT ", " TS_PROCE ", " TS_BRAKE ", " TS_ACCOM "};

template <std::size_t N>
const char* NameOf(const char* const (&names)[N], int32_t value, const char* other) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : other;
}

// The index of the exact name, fallback when it is none of them.
template <std::size_t N>
int32_t ValueOf(const char* const (&names)[N], const char* name, int32_t fallback) {
  // A null name must not reach my_strcmp.
  if (!name) return fallback;
  for (std::size_t i = 0; i < N; ++i) {
    if (CStr::my_strcmp(names[i], name) == 0) return static_cast<int32_t>(i);
  }
  return fallback;
}

}  // namespace

void GAITask::Save(XmlDocument* document, XmlNode* element) const {
  ai_xml::WriteInt(element, "TaskID", TaskID);
  element->SetAttribute("TaskType", NameOf(kTypeNames, TaskType, ""));
  element->SetAttribute("TaskStatus", NameOf(kStatusNames, TaskStatus, ""));
  ai_xml::WriteInt(element, "ExecutorID", ExecutorID);
  ai_xml::WriteFloat(element, "TTL", TTL);
  ai_xml::SaveOptionalParam(document, element, "Param1", Param1);
  ai_xml::SaveOptionalParam(document, element, "Param2", Param2);
}

void GAITask::Load(XmlDocument* document, XmlNode* element) {
  ReadIntAttr(element, "TaskID", TaskID);
  ReadIntAttr(element, "ExecutorID", ExecutorID);
  ReadFloatAttr(element, "TTL", TTL);
  // Type and status are assigned whatever the attributes hold, so values set by the caller
  // beforehand do not survive.
  TaskType = ValueOf(kTypeNames, element->GetAttribute("TaskType"), TT_UNKNOWN);
  TaskStatus = ValueOf(kStatusNames, element->GetAttribute("TaskStatus"), TS_ACCOMPLISHED);
  ai_xml::LoadOptionalParam(document, element, "Param1", Param1);
  ai_xml::LoadOptionalParam(document, element, "Param2", Param2);
}

// Task 7, a waiting patrol with 2.5 seconds left and no executor, reads "7 TT_PATROL  TS_AWAIT
// 2.500 Exe:-1"; undefined parameters are left out.
CStr GAITask::GetDebugText() const {
  CStr text = CStr::format_("%d", TaskID);
  text += NameOf(kTypeTexts, TaskType, " Unknown");
  text += NameOf(kStatusTexts, TaskStatus, "");
  text += CStr::format_("%.3f Exe:%d", TTL, ExecutorID);
  if (Param1.GetKind() != GAIPARAM_UNDEFINE) text += " Param1=" + Param1.ToString();
  if (Param2.GetKind() != GAIPARAM_UNDEFINE) text += " Param2=" + Param2.ToString();
  return text;
}
