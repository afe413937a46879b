// GAIState in a save game: flags and the current index as attributes of the owner's "AI"
// element, then the commands, both stacks and both message queues as numbered children.
// A save is outside input: what it names is checked against the object's matrices.

#include "Server/ai/AIXml.h"
#include "Server/ai/GAIState.h"
#include "Server/gameserver/XmlAttributes.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

using ai_xml::AddChild;
using ai_xml::FindChild;
using ai_xml::WriteInt;

void SaveParams(XmlDocument* document, XmlNode* element, const std::vector<GAIParam>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    params[i].SaveToXML(AddChild(document, element, CStr::format_("Param_%zu", i).c_str()).get());
  }
}

// Param_0, Param_1 ... up to the first missing number.
std::vector<GAIParam> LoadParams(XmlDocument* document, XmlNode* element) {
  std::vector<GAIParam> params;
  for (;;) {
    ref_ptr<XmlNode> child = FindChild(document, element, CStr::format_("Param_%zu", params.size()).c_str());
    if (child->IsNull()) return params;
    params.emplace_back();
    params.back().LoadFromXML(child.get());
  }
}

template <class T>
void SaveList(XmlDocument* document, XmlNode* element, const char* prefix, const std::vector<T>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    list[i].SaveToXML(document, AddChild(document, element, CStr::format_("%s%zu", prefix, i).c_str()).get());
  }
}

template <class T>
void LoadList(XmlDocument* document, XmlNode* element, const char* prefix, std::vector<T>& list) {
  for (std::size_t n = 0;; ++n) {
    ref_ptr<XmlNode> child = FindChild(document, element, CStr::format_("%s%zu", prefix, n).c_str());
    if (child->IsNull()) return;
    list.emplace_back();
    list.back().LoadFromXML(document, child.get());
  }
}

}  // namespace

void AIStackElement::SaveToXML(XmlDocument* document, XmlNode* element) const {
  WriteInt(element, "StateNum", State);
  SaveParams(document, element, Params);
}

void AIStackElement::LoadFromXML(XmlDocument* document, XmlNode* element) {
  // Without a StateNum the element names no state and is dropped with the others that do not.
  State = -1;
  ReadIntAttr(element, "StateNum", State);
  Params = LoadParams(document, element);
}

void AICommand::SaveToXML(XmlDocument* document, XmlNode* element) const {
  WriteInt(element, "Num", ID);
  WriteInt(element, "Remove", Remove);
  SaveParams(document, element, Params);
}

void AICommand::LoadFromXML(XmlDocument* document, XmlNode* element) {
  ID = 0xFFFF;
  Remove = 0;
  ReadIntAttr(element, "Num", ID);
  ReadIntAttr(element, "Remove", Remove);
  Params = LoadParams(document, element);
}

void GAIState::Save(XmlDocument* document, XmlNode* element) const {
  WriteInt(element, "StateStack2Changed", m_StateStack2Changed ? 1 : 0);
  WriteInt(element, "CommandProcessed", m_CommandProcessed ? 1 : 0);
  WriteInt(element, "CommandStackOpen", m_OpenQueue ? 1 : 0);
  if (m_CurCommand != -1) WriteInt(element, "CurCommand", m_CurCommand);
  SaveList(document, element, "Command_", m_Commands);
  SaveList(document, element, "Stack1Element_", m_Stack1);
  SaveList(document, element, "Stack2Element_", m_Stack2);
  // Pending messages go too, so a loaded game hears what the saved one was about to.
  SaveList(document, element, "Message1Element_", m_Messages1);
  SaveList(document, element, "Message2Element_", m_Messages2);
}

void GAIState::DropBadStates(std::vector<AIStackElement>& stack, const AIMatrix* matrix, const char* level) {
  for (auto it = stack.begin(); it != stack.end();) {
    if (matrix && it->State >= 0 && static_cast<uint32_t>(it->State) < matrix->GetStateCount()) {
      ++it;
      continue;
    }
    VOK_LOGF(LOG_INFO, "AI Error: saved %s state %d is not in its matrix, dropped", level, it->State);
    it = stack.erase(it);
  }
}

void GAIState::Load(XmlDocument* document, XmlNode* element) {
  m_StateStack2Changed = false;
  m_CommandProcessed = false;
  m_OpenQueue = false;
  ReadBoolAttr(element, "StateStack2Changed", m_StateStack2Changed);
  ReadBoolAttr(element, "CommandProcessed", m_CommandProcessed);
  ReadBoolAttr(element, "CommandStackOpen", m_OpenQueue);
  ReadIntAttr(element, "CurCommand", m_CurCommand);
  LoadList(document, element, "Command_", m_Commands);
  LoadList(document, element, "Stack1Element_", m_Stack1);
  LoadList(document, element, "Stack2Element_", m_Stack2);
  LoadList(document, element, "Message1Element_", m_Messages1);
  LoadList(document, element, "Message2Element_", m_Messages2);

  DropBadStates(m_Stack2, m_Matrix, "outer");
  // The inner states belong to the sub-matrix of the outer top state. After a change of the
  // outer stack they are left over from the previous one and the next step empties them
  // before reading them.
  if (!m_StateStack2Changed) DropBadStates(m_Stack1, GetSubMatrix(), "inner");
  const auto count = static_cast<int32_t>(m_Commands.size());
  // Every index from the list's length on means the same to the step (the list is done),
  // and a step leaves at most one past it; further out, or below 0, the index says nothing
  // the list could mean and would only run towards overflow.
  if (m_CurCommand < 0 || m_CurCommand > count + 1) {
    VOK_LOGF(LOG_INFO, "AI Error: saved current command %d is outside the list of %d, clamped", m_CurCommand, count);
    m_CurCommand = count;
  }
}
