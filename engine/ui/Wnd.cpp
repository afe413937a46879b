// Wnd: construction, the window handle, the tree, properties, coordinates and the helpers
// that do not draw or take input.

#include "engine/ui/Wnd.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/Assert.h"
#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "engine/app/vokApplication.h"
#include "engine/ui/GfxServer.h"
#include "engine/ui/WndStation.h"

RT_IMPLEMENT_CLASS(Wnd, Object, nullptr)

namespace {

// Live windows by handle. Built on first use and never destroyed, so windows that outlive
// the static destructors can still unregister.
std::unordered_map<WndHandle, Wnd*>& Handles() {
  static auto* handles = new std::unordered_map<WndHandle, Wnd*>();
  return *handles;
}

// Starts at 1 because 0 means no window.
WndHandle g_nextHandle = 1;

// Handles are not reused while the counter lasts; after it wraps, live ones are skipped.
WndHandle TakeHandle() {
  std::unordered_map<WndHandle, Wnd*>& handles = Handles();
  for (;;) {
    const WndHandle handle = g_nextHandle;
    // Going from INT32_MAX back to 1 avoids signed overflow and keeps 0 and negative values from
    // being handed out.
    g_nextHandle = g_nextHandle == INT32_MAX ? 1 : g_nextHandle + 1;
    if (handles.find(handle) == handles.end()) return handle;
  }
}

bool ForceHieroglyphicFont() { return g_Kernel->GetEngineCfg().m_forceHieroglyphicFont.GetBool(); }

// The hieroglyphic font when the text needs it and the configuration asks for it, else -1.
int32_t HieroglyphicFontFor(const CStrW& text) {
  vokApplication* application = GetApplication();
  GfxServer* server = GetGfxServer();
  // The result -1 tells callers to keep the font they have; a missing application or server gives
  // the same answer.
  if (!application || !server || !ForceHieroglyphicFont()) return -1;
  return application->NeedsHieroglyphicFont(text) ? server->GetHieroglyphicFont() : -1;
}

}  // namespace

IRenderer* UiRenderer() {
  vokApplication* application = GetApplication();
  return application ? application->GetRenderer() : nullptr;
}

Wnd::Wnd() : m_captionColor(u"@ffffffff"), m_paneName("defaultWnd") { RegisterHandle(); }

// The copy registers under a handle of its own. Tooltip, scroll bar pointers and back image handle
// keep their defaults: the destructor releases the tooltip and the texture, so sharing them would
// release them twice.
Wnd::Wnd(const Wnd& other)
    : Object(other),
      m_order(other.m_order),
      m_style(other.m_style),
      m_rect(other.m_rect),
      m_color(other.m_color),
      m_reserved(other.m_reserved),
      m_id(other.m_id),
      m_paneFlags(other.m_paneFlags),
      m_paneVariant(other.m_paneVariant),
      m_showCursor(other.m_showCursor),
      m_userData(other.m_userData),
      m_wrap(other.m_wrap),
      m_font(other.m_font) {
  RegisterHandle();
}

// The order matters: the window leaves its parent first, then its children, tooltip and texture
// go. The station is told while the handle still resolves, and the handle is erased last so that
// no entry in the map points to a dead window. The station does not notify itself about its own
// end.
Wnd::~Wnd() {
  if (Wnd* parent = GetParentWnd()) parent->RemoveChild(this);
  DeleteChildren();
  HideTooltip();
  ReleaseBackImage();
  m_created = 0;
  WndStation* station = GetWndStation();
  if (station && station != this) station->OnWindowDestroyed(this);
  Handles().erase(m_handle);
}

void Wnd::RegisterHandle() {
  m_handle = TakeHandle();
  Handles()[m_handle] = this;
}

Wnd* Wnd::FromHandle(WndHandle handle) {
  if (handle == 0) return nullptr;
  const auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

Object* Wnd::Clone() const { return new Wnd(*this); }

// ---- Properties ----

int Wnd::SetProperty(int id, const void* value) {
  // The base class gets the first chance at the id; only ids it does not accept are compared with
  // the tooltip property.
  if (Object::SetProperty(id, value)) return 1;
  if (id != WND_PROP_TIP) return 0;
  m_tipText = value ? CStrW(static_cast<const char16_t*>(value)) : CStrW();
  return 1;
}

int Wnd::GetProperty(int id, void* result) {
  if (id != WND_PROP_TIP) return Object::GetProperty(id, result);
  if (!result) return 0;
  *static_cast<CStrW*>(result) = m_tipText;
  return 1;
}

int Wnd::EnumProperties(void* sink) {
  Object::EnumProperties(sink);
  if (sink) static_cast<std::set<int>*>(sink)->insert(WND_PROP_TIP);
  return 1;
}

// ---- The tree ----

// Only windows can be children of a window; a window that still hangs elsewhere leaves its
// old parent first, and a window cannot become its own descendant.
int Wnd::AddChild(Object* child) {
  Wnd* wnd = RT_DYNCAST(child, Wnd);
  VOK_ASSERT(wnd);
  if (!wnd) return 0;
  bool cycle = false;
  // The walk starts at this window itself, so adding a window to itself is refused as well as
  // adding one of its ancestors.
  for (const Object* up = this; up; up = up->m_parent) cycle = cycle || up == wnd;
  VOK_ASSERT(!cycle);
  if (cycle) return 0;
  // Goes through the old parent's RemoveChild, so the station hears of the removal before it hears
  // of the addition.
  if (Wnd* oldParent = wnd->GetParentWnd()) oldParent->RemoveChild(wnd);
  Object::AddChild(wnd);
  if (WndStation* station = GetWndStation()) station->OnWindowAdded(this, wnd);
  return 1;
}

// Unlinking a window that is not a child would break both lists; it is refused.
int Wnd::RemoveChild(Object* child) {
  Wnd* wnd = RT_DYNCAST(child, Wnd);
  VOK_ASSERT(wnd && wnd->m_parent == this);
  if (!wnd || wnd->m_parent != this) return 0;
  // The station is told before the unlinking, while the child's parent and sibling links still
  // hold. AddChild does the reverse and reports after linking.
  if (WndStation* station = GetWndStation()) station->OnWindowRemoved(this, wnd);
  Object::RemoveChild(wnd);
  return 1;
}

bool Wnd::IsDirectChild(const Wnd* w) const {
  VOK_ASSERT(w);
  return w && w->m_parent == this;
}

void Wnd::UnlinkChild(Wnd* child) {
  if (!IsDirectChild(child)) return;
  // The qualified call bypasses Wnd::RemoveChild, and with it the notice to the station.
  Object::RemoveChild(child);
}

// Moves a child to the front by unlinking it and relinking it by hand: children A, B, C become C,
// A, B when C is given. A window that is not a direct child, or is already first, is left alone.
void Wnd::LinkChildFirst(Wnd* child) {
  if (!IsDirectChild(child) || m_firstChild == child) return;
  // The set of children does not change, only their order, so the count and the changed mark are
  // saved here and put back after the relinking.
  const int32_t count = m_childCount;
  const uint8_t changed = m_changed;
  UnlinkChild(child);
  child->m_next = m_firstChild;
  child->m_prev = nullptr;
  child->m_parent = this;
  if (m_firstChild) m_firstChild->m_prev = child;
  m_firstChild = child;
  if (!m_lastChild) m_lastChild = child;
  m_childCount = count;
  m_changed = changed;
}

Wnd* Wnd::FindChildById(int32_t id) const {
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (child->m_id == id) return child;
  }
  return nullptr;
}

Wnd* Wnd::FindChildByName(const CStr& name) const {
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (child->m_name == name) return child;
  }
  return nullptr;
}

// ---- Coordinates ----

CVector2 Wnd::LocalToScreen(const CVector2& point) const {
  CVector2 result = point;
  for (const Wnd* wnd = this; wnd; wnd = wnd->GetParentWnd()) {
    result.x += wnd->m_rect.x;
    result.y += wnd->m_rect.y;
  }
  return result;
}

CVector2 Wnd::ScreenToLocal(const CVector2& point) const {
  // Windows are only shifted against each other, not scaled, so subtracting the screen position of
  // the local origin undoes LocalToScreen.
  const CVector2 origin = LocalToScreen(CVector2(0.0f, 0.0f));
  return CVector2(point.x - origin.x, point.y - origin.y);
}

CRect Wnd::RectToScreen(const CRect& rect) const {
  const CVector2 origin = LocalToScreen(CVector2(rect.x, rect.y));
  CRect result = rect;
  result.x = origin.x;
  result.y = origin.y;
  return result;
}

CVector2 Wnd::ToParent(const CVector2& point) const { return CVector2(point.x + m_rect.x, point.y + m_rect.y); }

// ---- Creation, caption, rectangle ----

uint32_t Wnd::Create(const CStrW& caption, uint32_t style, const CRect& rect, int32_t id) {
  m_created = 1;
  WndStation* station = GetWndStation();
  // Key references are expanded here, not in SetCaption, so a caption set later is stored as
  // given. SetCaption is virtual and runs before the rectangle, id and style are stored; an
  // override called from here still sees the old values.
  SetCaption(station ? station->ExpandString(caption) : caption);
  m_rect = rect;
  m_id = id;
  // A style of 0 keeps the style the window already has.
  if (style != 0) m_style = style;
  return 1;
}

int Wnd::SetCaption(const CStrW& text) {
  m_caption = text;
  const int32_t font = HieroglyphicFontFor(m_caption);
  if (font >= 0) m_font = font;
  return 1;
}

CStrW Wnd::GetCaption() const { return m_caption; }

CRect Wnd::GetRect() const { return m_rect; }

void Wnd::SetRect(const CRect& rect) { m_rect = rect; }

void Wnd::SetFontChecked(int32_t font) {
  // The caption decides first: while it needs the hieroglyphic font, the requested font is
  // ignored.
  const int32_t hieroglyphic = HieroglyphicFontFor(m_caption);
  m_font = hieroglyphic >= 0 ? hieroglyphic : font;
}

// ---- Commands ----

int Wnd::NotifyParent(int32_t param) {
  // The command is handed to the station for posting, whereas PassCommandToParent calls the
  // parent's handler directly. Without a parent or a station nothing is posted.
  WndStation* station = GetWndStation();
  if (Wnd* parent = GetParentWnd(); parent && station) station->PostCommand(this, parent, param);
  return 0;
}

int Wnd::PassCommandToParent(Wnd* sender, int32_t id, int32_t param) {
  if (Wnd* parent = GetParentWnd()) parent->OnCommand(sender, id, param);
  return 0;
}

// ---- Tab order ----

Wnd* Wnd::NextInTabOrder(const Wnd* from, bool backwards) const {
  // The highest order among the tab stops is where the search wraps. With orders 0, 1 and 2, going
  // forward from 2 gives 3 and wraps to 0; going backwards from 0 gives -1 and wraps to 2.
  int32_t highest = 0;
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    if (child->HasStyle(WND_TABSTOP)) highest = std::max(highest, child->m_order);
  }
  int32_t target = 0;
  // Without a starting window the target stays 0 in both directions.
  if (from) target = backwards ? from->m_order - 1 : from->m_order + 1;
  if (target < 0) target = highest;
  if (target > highest) target = 0;
  for (Wnd* child = GetFirstChildWnd(); child; child = child->GetNextWnd()) {
    // Needs an exact match, so the tab stops should be numbered from 0 without gaps; a target that
    // no child has gives null.
    if (child->HasStyle(WND_TABSTOP) && child->m_order == target) return child;
  }
  return nullptr;
}
