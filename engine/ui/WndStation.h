#pragma once
// WndStation: the root window and the window manager of the toolkit. There is one per
// process: the application object derives from it. It routes every input and interface
// event to the right window (the mouse by hit test, keys up the focus chain), keeps the
// hover, capture, focus and active windows, runs modal windows in nested main loops, draws
// the tree and the mouse cursor once a frame, owns the single visible tooltip and holds the
// UI string table. Events no window takes reach the game through OnUserEvent.
//
// While a modal window is open, windows outside it get no input: their events go to the top
// modal window instead.

#include <cstdint>
#include <vector>

#include "core/AppEvent.h"
#include "engine/ui/UiStringTable.h"
#include "engine/ui/Wnd.h"

class Cursor;
class GfxServer;
class IRenderer;
class ModalWnd;

class WndStation : public Wnd {
 public:
  WndStation();
  ~WndStation() override;

  // The "WndStation" record (the station's GetClass is the inherited "Wnd" one).
  virtual rtClass* GetStationClass() const;
  // The game's events, and those no window took; nonzero when taken.
  virtual int OnUserEvent(const AppEvent& event) = 0;
  // A copy of the default cursor (with a texture reference of its own); 1.
  virtual int GetCurrentCursor(Cursor& out);

  static rtClass* GetStationRecord();

  // Loads the default cursor, the UI schema and the string table; 1 whatever the loads did.
  int Create(const CStr& resourcePath, const CStr& schemaPath);
  using Wnd::Create;
  // Destroys every window and the UI resources; 1. Safe to call twice.
  int Destroy();

  // Routes one event from the application's ring. Nonzero when it was taken; user events
  // (AE_USER and up) reach OnUserEvent after the station's own handling, whose result
  // stays the answer.
  int HandleEvent(const AppEvent& event);

  // ---- State ----
  Wnd* GetHover() const { return m_hover; }
  Wnd* GetCapture() const { return m_capture; }
  Wnd* GetFocus() const { return m_focus; }
  Wnd* GetActive() const { return m_active; }
  Wnd* GetTipOwner() const { return m_tipOwner; }
  const CVector2& GetMousePos() const { return m_mousePos; }
  // The previous capture.
  Wnd* SetCapture(Wnd* wnd);
  // Null gives the focus to the station; the previous focus.
  Wnd* SetFocus(Wnd* wnd);
  // Null activates the station; 0 when the window was already active.
  int Activate(Wnd* wnd);
  // True when b is a proper ancestor of a.
  bool IsDescendant(const Wnd* a, const Wnd* b) const;
  bool IsPointInWindow(const Wnd* wnd, const CVector2& point) const;
  // The deepest, front-most visible window under the point (screen UI units) below and
  // including wnd; force also finds hidden, disabled and transparent windows.
  Wnd* HitTest(Wnd* wnd, const CVector2& point, bool force) const;
  int OnWindowAdded(Wnd* parent, Wnd* child);
  // Clears every reference into the child's subtree; called before the child is unlinked.
  int OnWindowRemoved(Wnd* parent, Wnd* child);
  // Forgets a window being destroyed wherever the station still names it (a window that
  // was never in the tree, or a modal window below the top).
  void OnWindowDestroyed(Wnd* wnd);

  // ---- Modal windows ----
  // Runs the window modally in a nested main loop and returns its result.
  int DoModal(ModalWnd* wnd);
  // Ends the top modal window; nothing when wnd is not the top.
  void EndModal(ModalWnd* wnd, int result);
  bool IsModal(const Wnd* wnd) const;
  bool HasModal() const { return !m_modals.empty(); }
  ModalWnd* GetTopModal() const;
  int GetModalResult() const { return m_modalResult; }
  // Asks every modal window, top first, to close with result 0.
  void CloseAllModals();

  // ---- Commands, keys, tooltip ----
  // Posts AE_COMMAND: the target's OnCommand runs when the event is handled; 1.
  int PostCommand(Wnd* sender, Wnd* target, int32_t param);
  // A press and a release of the key on the window; 1.
  int SendKeyClick(Wnd* wnd, uint16_t code, uint8_t scanCode);
  void HideTooltip();

  // ---- Drawing, once per frame after the game's view ----
  int DrawAll();

  // ---- UI strings ----
  void SetDefaultStrings() { m_strings.SetDefaultStrings(); }
  void LoadStrings(const CStr& path) { m_strings.LoadStrings(path); }
  bool FindString(CStrW& out, const CStr& key) const { return m_strings.FindString(out, key); }
  CStrW GetString(const CStr& key) const { return m_strings.GetString(key); }
  CStrW ExpandString(const CStrW& text) const { return m_strings.ExpandString(text); }
  UiStringTable& GetStrings() { return m_strings; }

 private:
  int RouteEvent(const AppEvent& event);
  void ReleaseGfxServer();
  // The top modal window when the target lies outside it, else the target.
  Wnd* RedirectToModal(Wnd* target) const;
  // The capture, else the window under the point, else the station.
  Wnd* MouseTarget(const CVector2& point) const;
  int DispatchMouse(const AppEvent& event);
  int CallMouseHandler(Wnd* target, const AppEvent& event, const CVector2& point, const CVector2& motion);
  int DispatchKey(const AppEvent& event);
  int HandleCloseModal(const AppEvent& event);
  int HandleCommand(const AppEvent& event);
  void ShowTooltip(Wnd* owner);
  void SetHover(Wnd* target);
  void ResizeTree(Wnd* wnd);
  void BringToFront(Wnd* wnd);
  void DrawWindow(Wnd* wnd, const CRect& clip, IRenderer* renderer);
  void DrawCursor(IRenderer& renderer);
  // Takes the window off the stack with its result, detaches it when DoModal attached it,
  // activates the next one and posts AE_MODALENDED.
  void PopModal(ModalWnd* wnd, int result);
  // Ends the loop of a destroyed modal window that the returning loop was nested in.
  void EndLoopOfDestroyedModal();
  static bool IsInside(const Wnd* wnd, const Wnd* root);

  Wnd* m_hover = nullptr;
  Wnd* m_capture = nullptr;
  Wnd* m_focus = nullptr;
  Wnd* m_active = nullptr;
  Wnd* m_tipOwner = nullptr;
  std::vector<ModalWnd*> m_modals;  // last = top; null = destroyed while not on top
  int32_t m_modalResult = 0;
  Cursor* m_cursor = nullptr;  // owned
  CVector2 m_mousePos;
  UiStringTable m_strings;
  GfxServer* m_gfxServer = nullptr;  // owned when the station made it
};
