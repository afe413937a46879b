#pragma once
// Wnd: the base class of every window of the toolkit. Windows form a tree through the Object
// child list, rooted in the window station; a window owns its children and destroying it
// destroys them. The first child is the front-most: the station draws the children from the
// last to the first and hit-tests them from the first to the last.
//
// Rectangles are in UI units of the virtual 1024 by 768 screen, relative to the parent's top
// left corner. Windows report user actions to their parents only through command events.
//
// Events never carry window pointers: every window has a handle, unique for the life of the
// process, and an event names a window by it. Dispatch resolves the handle with FromHandle;
// a window destroyed while its event waits in the ring no longer resolves, and the event is
// dropped.

#include <cstdint>

#include "core/CRect.h"
#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/Object.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class Cursor;
class ScrollWnd;
class WndStation;
struct DrawContext;

// Style bits of Wnd::m_style; bits not listed are free for the control classes. 0x4 is part
// of the default style and means nothing to the toolkit.
enum WndStyle : uint32_t {
  WND_NODRAW = 0x1,          // the window itself is not drawn; its children are
  WND_DISABLED = 0x2,        // drawn disabled; not a mouse target itself
  WND_DRAGGABLE = 0x8,       // the left button drags the window
  WND_DRAGINSIDE = 0x10,     // a dragged window stays inside its parent
  WND_PASSTOPARENT = 0x20,   // mouse and key handlers first pass the event to the parent
  WND_NOBACKGROUND = 0x40,   // Draw skips the background
  WND_TRANSPARENT = 0x100,   // not a mouse target itself
  WND_VISIBLE = 0x200,       // drawn and hit-tested (with its subtree)
  WND_CENTERX = 0x400,       // caption centred horizontally
  WND_CENTERY = 0x800,       // caption centred vertically
  WND_TAKEFOCUS = 0x1000,    // activation also gives the keyboard focus
  WND_TABSTOP = 0x2000,      // in the tab order; a left click activates the window
  WND_MODAL = 0x4000,        // modal window
  WND_SHADOW = 0x8000,       // a drop shadow right of and below the window
  WND_DEFAULT = 0x10000,     // default control of a dialog: Enter clicks it
};

inline constexpr uint32_t WND_DEFAULT_STYLE = 0x20C;

// The property of a window: its tooltip text, as a wide string.
inline constexpr int WND_PROP_TIP = 0x4000;

// Names a window in an event; 0 names none.
using WndHandle = int32_t;

class Wnd : public Object {
  RT_DECLARE_CLASS(Wnd)

 public:
  // Key codes of the input plug-in (low byte of a key code).
  enum KeyCode : uint16_t { KEY_ESCAPE = 1, KEY_BACKSPACE = 2, KEY_TAB = 3, KEY_ENTER = 4, KEY_SPACE = 32 };
  // Milliseconds from the mouse entering a window to its tooltip, and the tooltip's life.
  static constexpr int32_t kTipDelayMs = 500;
  static constexpr int32_t kTipShowMs = 3000;

  Wnd();
  // A copy takes over the Object part and the layout, style and state-free settings of the
  // source; it starts with empty texts, no textures, no tooltip and no parent.
  Wnd(const Wnd& other);
  Wnd& operator=(const Wnd&) = delete;
  ~Wnd() override;

  // ---- Operations of Object ----
  Object* Clone() const override;
  // The window attributes of a dialog element and its child windows (dialog files,
  // WndXml.cpp).
  int ReadFromXmlNode(XmlDocument* doc, XmlNode* node) override;
  int WriteToXmlNode(XmlDocument* doc, XmlNode* node) override;
  // WND_PROP_TIP: value is a null-terminated char16_t text (null = empty tip).
  int SetProperty(int id, const void* value) override;
  // WND_PROP_TIP: result is a CStrW.
  int GetProperty(int id, void* result) override;
  // sink is a std::set<int> of property ids.
  int EnumProperties(void* sink) override;
  // Children of a window are windows; the station learns of every change.
  int AddChild(Object* child) override;
  int RemoveChild(Object* child) override;

  // ---- The window's own operations, in slot order ----
  virtual uint32_t Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id);
  virtual int SetCaption(const CStrW& text);
  virtual CStrW GetCaption() const;
  virtual CRect GetRect() const;
  virtual void SetRect(const CRect& rect);
  virtual bool SetBackImage(const CStr& name);
  virtual void DrawBackground(const DrawContext& ctx, uint32_t colour);
  virtual void DrawCaption(const DrawContext& ctx);
  virtual uint32_t Draw(const DrawContext& ctx);
  // Real time and real elapsed time, milliseconds.
  virtual int Update(uint32_t time, uint32_t elapsed);
  virtual void OnResize();
  virtual int OnMouseEnter();
  virtual int OnMouseLeave();
  // Points are window-local UI units.
  virtual int OnMouseMove(const CVector2& point, const CVector2& motion);
  virtual int OnLButton(int pressed, const CVector2& point);
  virtual int OnRButton(int pressed, const CVector2& point);
  virtual int OnMButton(int pressed, const CVector2& point);
  virtual int OnMouseWheel(int steps, const CVector2& point);
  // code: key code with modifier bits; scanCode: raw keyboard scan code.
  virtual int OnKey(uint16_t code, uint8_t scanCode, bool pressed);
  virtual int OnKillFocus();
  virtual int OnSetFocus();
  virtual int OnCommand(Wnd* sender, int32_t id, int32_t param);
  virtual int OnActivate(bool active);
  virtual int GetCursor(Cursor& out);

  // ---- Helpers ----
  bool IsCreated() const { return m_created == 1; }
  WndHandle GetHandle() const { return m_handle; }
  // The live window of the handle, or null.
  static Wnd* FromHandle(WndHandle handle);
  Wnd* GetParentWnd() const { return static_cast<Wnd*>(m_parent); }
  Wnd* GetFirstChildWnd() const { return static_cast<Wnd*>(m_firstChild); }
  Wnd* GetNextWnd() const { return static_cast<Wnd*>(m_next); }
  bool HasStyle(uint32_t bits) const { return (m_style & bits) != 0; }

  CVector2 LocalToScreen(const CVector2& point) const;
  CVector2 ScreenToLocal(const CVector2& point) const;
  CRect RectToScreen(const CRect& rect) const;
  Wnd* FindChildById(int32_t id) const;
  Wnd* FindChildByName(const CStr& name) const;
  bool IsDirectChild(const Wnd* wnd) const;
  // Takes the child out of the list without telling the station; the caller relinks it.
  void UnlinkChild(Wnd* child);
  // Puts a child of this window first in the list (front-most).
  void LinkChildFirst(Wnd* child);
  // Posts a command of this window to its parent; 0.
  int NotifyParent(int32_t param);
  // The parent's OnCommand with the same arguments; 0.
  int PassCommandToParent(Wnd* sender, int32_t id, int32_t param);
  void PaintBackground(const DrawContext& ctx, uint32_t colour);
  void HideTooltip();
  Wnd* CreateTooltipWindow();
  void MoveDragged(const CVector2& point);
  Wnd* NextInTabOrder(const Wnd* from, bool backwards) const;
  void FitToCaption(int32_t font, int32_t width);
  void FitToChildren();
  void SetFontChecked(int32_t font);
  // Scrolling windows (WndScroll.cpp): the positions of the bars (0 for a missing one), the
  // width left beside the vertical bar, and the vertical bar placed along the right edge.
  CVector2 GetScrollPos() const;
  float GetClientWidth() const;
  void LayoutVScrollBar();

  int32_t m_created = 0;
  int32_t m_dragging = 0;
  CVector2 m_dragGrab;
  CVector2 m_dragLast;
  CVector2 m_dragStart;
  CVector2 m_dragPos;
  CStrW m_tipText;
  int32_t m_tipTimer = -1;  // milliseconds to the next tooltip step; -1 idle
  Wnd* m_tipWnd = nullptr;  // owned
  ScrollWnd* m_hScroll = nullptr;
  ScrollWnd* m_vScroll = nullptr;
  int32_t m_order = -1;
  CStrW m_caption;
  uint32_t m_style = WND_DEFAULT_STYLE;
  CRect m_rect;
  int32_t m_color = 0;  // theme colour index 0-3 or ARGB
  int32_t m_reserved = -1;
  CStrW m_captionColor;
  uint8_t m_hasFocus = 0;
  uint8_t m_hovered = 0;
  int32_t m_id = 0;
  CStr m_backImageName;
  rend::TexHandle m_backImage = -1;
  CStr m_paneName;
  int32_t m_paneFlags = 7;
  int32_t m_paneVariant = 0;
  uint8_t m_showCursor = 1;
  int32_t m_userData = 0;
  uint8_t m_autoAdded = 0;
  int32_t m_wrap = 2;
  int32_t m_font = 0;

 private:
  void RegisterHandle();
  void ReleaseBackImage();
  // The parent when the style passes mouse and key events to it first, else null.
  Wnd* ForwardTarget() const;
  CVector2 ToParent(const CVector2& point) const;
  void EndDrag(const CVector2& position);
  void PostTipEvent(int32_t type);

  WndHandle m_handle = 0;
};

// The process-wide window station; null before it is built and after it is gone.
WndStation* GetWndStation();
// The application's renderer; null when there is none.
IRenderer* UiRenderer();
