/*
 * Builds, publishes and tears down the AI manager and the event queue of a level, and passes the
 * server's calls on to them. Calls that arrive while no level state exists find null pointers and
 * do nothing.
 */
#include "Server/ai/AIServerPart.h"

#include "Server/ai/AIGenericFunctions.h"
#include "Server/ai/AIManager.h"
#include "Server/ai/AIMatrix.h"
#include "Server/ai/ProcessManager.h"

AIServerPart::AIServerPart() { AddGameServerPart(this); }

AIServerPart::~AIServerPart() {
  RemoveGameServerPart(this);
  DestroyLevelState();
}

// The generic functions come first, so their indexes are those every decision file expects;
// a model without a decision file of its own is given the empty "void" machine.
void AIServerPart::CreateLevelState() {
  // A level state still standing is taken down first, so two calls in a row leave one manager and
  // one queue.
  DestroyLevelState();
  m_manager = std::make_unique<AIManager>();
  AIManager::SetInstance(m_manager.get());
  RegisterGenericAIFunctions(*m_manager);
  m_manager->AddMatrix("void", nullptr);
  m_events = std::make_unique<ProcessManager>();
  ProcessManager::SetInstance(m_events.get());
  SetGameEventRunner(this);
}

void AIServerPart::DestroyLevelState() {
  // A runner that someone else has set since stays in place.
  if (GetGameEventRunner() == this) SetGameEventRunner(nullptr);
  if (m_events) {
    // The global pointer is cleared before the object dies, so nothing that runs during its
    // destruction can reach it that way.
    ProcessManager::SetInstance(nullptr);
    m_events.reset();
  }
  if (m_manager) {
    AIManager::SetInstance(nullptr);
    m_manager.reset();
  }
}

void AIServerPart::BeginTick(float dt, int32_t kind) {
  if (!m_manager) return;
  m_manager->m_TimeStep = dt;
  m_manager->m_UpdateMode = kind;
}

void AIServerPart::RegisterEventName(const char* name, int32_t id) {
  if (m_events) m_events->RegisterEventName(CStr(name), id);
}

void AIServerPart::Update(float dt, int32_t /*kind*/) {
  if (m_events) m_events->Update(dt);
}

void AIServerPart::Load(XmlDocument* document, XmlNode* element) {
  if (m_events) m_events->Load(document, element);
}

void AIServerPart::Save(XmlDocument* document, XmlNode* element) {
  if (m_events) m_events->Save(document, element);
}
