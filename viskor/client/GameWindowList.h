#pragma once
// GameWindowList: the in-game windows that are shown, in the order of their first showing and
// each once, so the interface can be hidden and shown as a whole. The windows belong to
// their makers; a shown window is a child of the window station while the interface is on.

#include <vector>

class Wnd;
class WndStation;

class GameWindowList {
 public:
  explicit GameWindowList(WndStation& station) : m_station(station) {}

  // False for a null or uncreated window. While the interface is shown the window is
  // attached to the station; it joins the list unless it is there already.
  bool ShowGameWnd(Wnd* wnd);
  // False for a null or uncreated window. Detaches it from the station and takes it off the
  // list; the others keep their order.
  bool HideGameWnd(Wnd* wnd);

  const std::vector<Wnd*>& Windows() const { return m_windows; }
  // Forgets every window; for when the windows are gone with the game.
  void Clear() { m_windows.clear(); }
  bool IsInterfaceShown() const { return m_interfaceShown; }
  void SetInterfaceShown(bool shown) { m_interfaceShown = shown; }

 private:
  WndStation& m_station;
  std::vector<Wnd*> m_windows;
  bool m_interfaceShown = true;
};
