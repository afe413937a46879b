/*
 * Keeps the shown list and the station's direct children in step, so showing or hiding a window
 * again changes nothing more.
 */
#include "viskor/client/GameWindowList.h"

#include <algorithm>

#include "engine/ui/WndStation.h"

bool GameWindowList::ShowGameWnd(Wnd* wnd) {
  if (!wnd || !wnd->IsCreated()) return false;
  // With the interface hidden the window is only listed.
  if (m_interfaceShown && !m_station.IsDirectChild(wnd)) m_station.AddChild(wnd);
  if (std::find(m_windows.begin(), m_windows.end(), wnd) == m_windows.end()) m_windows.push_back(wnd);
  return true;
}

bool GameWindowList::HideGameWnd(Wnd* wnd) {
  if (!wnd || !wnd->IsCreated()) return false;
  if (m_station.IsDirectChild(wnd)) m_station.RemoveChild(wnd);
  std::erase(m_windows, wnd);
  return true;
}
