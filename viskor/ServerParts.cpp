#include "viskor/ServerParts.h"

#include "Server/ai/AIManager.h"
#include "Server/ai/AIMatrix.h"

AIManagerPart::AIManagerPart() { AddGameServerPart(this); }

AIManagerPart::~AIManagerPart() {
  RemoveGameServerPart(this);
  DestroyLevelState();
}

// A model without a decision file of its own is given the empty "void" machine.
void AIManagerPart::CreateLevelState() {
  m_manager = std::make_unique<AIManager>();
  AIManager::SetInstance(m_manager.get());
  m_manager->AddMatrix("void", nullptr);
}

void AIManagerPart::DestroyLevelState() {
  if (!m_manager) return;
  AIManager::SetInstance(nullptr);
  m_manager.reset();
}
