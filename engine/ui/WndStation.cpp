#include "engine/ui/WndStation.h"

int WndStation::Create(const char*, const char*) {
  m_created = true;
  return 1;
}

int WndStation::Destroy() {
  m_created = false;
  return 1;
}

int WndStation::HandleEvent(const AppEvent& event) {
  int result = 0;
  if (event.type == AE_HANDLER_OFF || event.type == AE_HANDLER_ON) result = 1;
  if (event.type >= AE_USER) OnUserEvent(event);
  return result;
}
