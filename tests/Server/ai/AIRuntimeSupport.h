#pragma once
// The AI runtime's surroundings for the tests: an installed AI manager with the generic
// functions and recording handlers, an installed object container, objects that carry an AI
// state and record the events they hear, and an XML element tree written out as text.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DecisionFiles.h"
#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/ai/GAIState.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GameEvents.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace ai_testing {

// What the handlers did and what they answer next.
struct HandlerLog {
  std::vector<std::string> Calls;
  std::map<std::string, int32_t> Results;
};

inline HandlerLog& Handlers() {
  static HandlerLog log;
  return log;
}

inline const char* const kHandlerNames[] = {"OnIdle", "OnWork", "SigA",  "SigB",  "SigX",  "SigC",  "InBusy",
                                            "InDone", "Msg3",   "Msg5",  "Count", "OnPop", "InStep", "InNext"};

// Records its name and answers the result set for it (0 when none).
template <int N>
GAIParam Handler(GObj*) {
  const std::string name = kHandlerNames[N];
  Handlers().Calls.push_back(name);
  return GAIParam(Handlers().Results[name]);
}

template <int... N>
void RegisterHandlers(AIManager& manager, std::integer_sequence<int, N...>) {
  (manager.RegisterFunction(kHandlerNames[N], Handler<N>), ...);
}

// An object with an AI, like a unit, that remembers every event it hears.
class AIObject : public GObj {
 public:
  GAIStateBase* GetAIState() override { return &AI; }
  int OnEvent(const GAIEvent& event) override {
    Heard.push_back(event);
    if (OnHeard) OnHeard(event);
    return GObj::OnEvent(event);
  }

  GAIState AI;
  std::vector<GAIEvent> Heard;
  std::function<void(const GAIEvent&)> OnHeard;
};

class AIRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Handlers() = HandlerLog();
    RegisterGenericAIFunctions(m_manager);
    RegisterHandlers(m_manager, std::make_integer_sequence<int, std::size(kHandlerNames)>());
    AIManager::SetInstance(&m_manager);
    GObjContainer::SetInstance(&m_container);
  }

  void TearDown() override {
    GObjContainer::SetInstance(nullptr);
    AIManager::SetInstance(nullptr);
    Kernel::Instance()->GetFileSystem()->Clear();
  }

  // Serves the files and loads the first; answers its matrix index.
  uint32_t LoadMatrices(const std::map<std::string, std::string>& files, const std::string& name) {
    ServeDecisionFiles(files);
    m_manager.LoadMatrix(name.c_str());
    const uint32_t index = m_manager.FindMatrix(name.c_str());
    EXPECT_NE(m_manager.GetMatrix(index), nullptr) << name;
    return index;
  }

  // A registered object; the container holds its one reference.
  AIObject* AddObject(uint32_t matrixIndex = AI_NONE, int32_t parentId = -1) {
    auto* object = new AIObject();
    object->AddRef();
    object->m_ParentID = parentId;
    m_container.Add(object, -1);
    object->AI.SetMatrix(matrixIndex);
    return object;
  }

  void Step(AIObject* object, int steps = 1) {
    for (int i = 0; i < steps; ++i) object->AI.AIAction(0.1f, 2, object);
  }

  // The state names of stack 2 (outer) or 1 (inner), bottom first.
  static std::vector<std::string> StackNames(const GAIState& ai, bool outer) {
    const AIMatrix* matrix = outer ? ai.GetMatrix() : ai.GetSubMatrix();
    std::vector<std::string> names;
    for (const AIStackElement& element : outer ? ai.m_Stack2 : ai.m_Stack1) {
      names.push_back(matrix->GetState(static_cast<uint32_t>(element.State)).name.c_str());
    }
    return names;
  }

  // The handler calls since the last look, and forgets them.
  static std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls;
    calls.swap(Handlers().Calls);
    return calls;
  }

  AIManager m_manager;
  GObjContainer m_container;
};

// The element, its attributes in order and its child elements, as one text.
inline std::string XmlText(XmlDocument* document, XmlNode* element) {
  std::string text = "<";
  text += element->GetValue() ? element->GetValue() : "";
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    text += std::string(" ") + attribute->GetName() + "=\"" + (attribute->GetValue() ? attribute->GetValue() : "") + "\"";
  }
  text += ">";
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  for (bool more = element->FirstChild(child.get(), nullptr); more; more = child->NextSibling(child.get(), nullptr)) {
    if (child->IsKind(XML_ELEMENT)) text += XmlText(document, child.get());
  }
  return text + "</>";
}

// A fresh document with one root element to save into.
class SaveDocument {
 public:
  explicit SaveDocument(const char* root) : m_document(NewXmlDocument()), m_root(m_document->CreateNode(XML_ELEMENT, root)) {
    m_document->LinkEndChild(m_root.get());
  }
  XmlDocument* Document() const { return m_document.get(); }
  XmlNode* Root() const { return m_root.get(); }

 private:
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_root;
};

// A document parsed from text, read through the Kernel's file system, and its root element of
// the name.
class ParsedXml {
 public:
  ParsedXml(const std::string& text, const char* root) {
    ServeDecisionFiles({{"parsed.xml", text}});
    m_document = ReadXmlFile("data\\gamedata\\parsed.xml", nullptr);
    Kernel::Instance()->GetFileSystem()->Clear();
    EXPECT_TRUE(m_document) << text;
    if (!m_document) m_document = NewXmlDocument();
    m_root = m_document->CreateNode(XML_NONE, nullptr);
    m_document->FirstChild(m_root.get(), root);
  }
  XmlDocument* Document() const { return m_document.get(); }
  XmlNode* Root() const { return m_root.get(); }

 private:
  ref_ptr<XmlDocument> m_document;
  ref_ptr<XmlNode> m_root;
};

}  // namespace ai_testing
