// Saved AI runtime state, read from memory: the input is an XML text whose root element is an
// "AI" state, a "ProcessManager" event queue or a "TaskManager" task list. The AI state is
// loaded into an object with a matrix and an inner matrix and stepped; the queue delivers to
// a few objects; the task list is updated. Each is then saved, loaded again and saved once
// more, and the two saves must be equal.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/ai/GAIState.h"
#include "Server/ai/ProcessManager.h"
#include "Server/ai/TaskManager.h"
#include "Server/gameserver/GObj.h"
#include "Server/gameserver/GObjContainer.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

GAIParam Answer(GObj* object) { return GAIParam(object ? static_cast<int32_t>(object->m_ObjID % 3) : 0); }

const char* const kOuter =
    "VAR T = AIGetCmdParam1;\n"
    "SIGNAL Go = S1; Hide = S2, Answer;\n"
    "STATE Idle = Answer, S1 = Go, S2 = STACK_POP; Walk(T) = Answer; default = Idle(T);\n"
    "DECISION Idle, Go, Walk(T) -> Idle; Walk, Hide, STACK_PUSH -> Idle; Walk, Go, Walk(T);\n";
const char* const kInner =
    "SIGNAL Next = S1; STATE Busy = Answer, S1 = Next; Done = Answer; default = Busy(); exit = Done;\n"
    "DECISION Busy, Next, Done;\n";

class AIObject : public GObj {
 public:
  GAIStateBase* GetAIState() override { return &AI; }
  GAIState AI;
};

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    RegisterGenericAIFunctions(manager);
    manager.RegisterFunction("Answer", Answer);
    AIMatrix* outer = manager.AddMatrix("outer.txt", manager.ParseMatrixText("outer.txt", kOuter));
    AIMatrix* inner = manager.AddMatrix("inner.txt", manager.ParseMatrixText("inner.txt", kInner));
    if (!outer || !inner) __builtin_trap();
    outer->SetSubMatrix(outer->FindState("Walk"), inner);
    AIManager::SetInstance(&manager);
    queue.RegisterGameEventNames();
    ProcessManager::SetInstance(&queue);
    GObjContainer::SetInstance(&container);
    for (int i = 0; i < 3; ++i) {
      auto* object = new AIObject();
      object->AddRef();
      container.Add(object, -1);
    }
  }
  AIManager manager;
  ProcessManager queue;
  GObjContainer container;
};

template <class T>
std::string SaveText(const T& saved, const char* root) {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, root);
  document->LinkEndChild(element.get());
  saved.Save(document.get(), element.get());
  fuzzing::StringSink sink;
  document->Save(&sink);
  return sink.Bytes();
}

// Saves into a document and loads that into another.
template <class T>
void Reload(const T& saved, const char* root, T& fresh) {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> element = document->CreateNode(XML_ELEMENT, root);
  document->LinkEndChild(element.get());
  saved.Save(document.get(), element.get());
  fresh.Load(document.get(), element.get());
}

// Saves, loads into a fresh one and saves again: the two texts must agree.
template <class T>
void RoundTrip(const T& saved, const char* root, T& fresh) {
  Reload(saved, root, fresh);
  if (SaveText(fresh, root) != SaveText(saved, root)) __builtin_trap();
}

void RunAI(State& state, XmlDocument* document, XmlNode* root) {
  auto* object = static_cast<AIObject*>(state.container.GetObjects()[1]);
  GAIState& ai = object->AI;
  ai.Reset();
  ai.SetMatrix(state.manager.FindMatrix("outer.txt"));
  ai.Load(document, root);
  for (int i = 0; i < 4; ++i) ai.AIAction(0.1f, 2, object);
  volatile int length = ai.GetDebugText().length();
  (void)length;
  GAIState fresh;
  fresh.SetMatrix(ai.GetMatrix());
  RoundTrip(ai, "AI", fresh);
}

void RunQueue(State& state, XmlDocument* document, XmlNode* root) {
  ProcessManager queue;
  queue.RegisterGameEventNames();
  queue.Load(document, root);
  ProcessManager fresh;
  fresh.RegisterGameEventNames();
  ProcessManager::SetInstance(&queue);
  queue.Update(0.0f);
  ProcessManager::SetInstance(&state.queue);
  RoundTrip(queue, "ProcessManager", fresh);
  // Subscriptions the events made would pile up run after run.
  for (GObj* object : state.container.GetObjects()) object->m_Recipients.clear();
}

void RunTasks(XmlDocument* document, XmlNode* root) {
  TaskManager tasks;
  tasks.Load(document, root);
  tasks.Update(0.1f);
  // A timed-out task is saved without a status and comes back accomplished, which the next
  // update removes as well: the second save is the one that must stay.
  TaskManager once;
  Reload(tasks, "TaskManager", once);
  TaskManager fresh;
  RoundTrip(once, "TaskManager", fresh);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  State& state = fuzzing::Kept<State>();
  ref_ptr<XmlDocument> document = fuzzing::ReadServedXml("saved.xml", data, size);
  if (!document) return 0;
  ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
  if (document->FirstChild(root.get(), "AI")) RunAI(state, document.get(), root.get());
  if (document->FirstChild(root.get(), "ProcessManager")) RunQueue(state, document.get(), root.get());
  if (document->FirstChild(root.get(), "TaskManager")) RunTasks(document.get(), root.get());
  return 0;
}
