/*
 * Swaps a named direct child of a dialog for a list, copying the child's settings before it is
 * deleted.
 */
#include "viskor/ui_game/ListPlaceholder.h"

#include "viskor/ui_game/ItemListWnd.h"

bool ReplacePlaceholder(Wnd& dialog, const CStr& name, ItemListWnd& list) {
  Wnd* placeholder = dialog.FindChildByName(name);
  if (!placeholder || !dialog.IsDirectChild(placeholder)) return false;
  const uint32_t style = placeholder->m_style;
  list.Create(CStrW(), style, placeholder->GetRect(), 0);
  list.m_paneName = placeholder->m_paneName;
  list.m_paneFlags = placeholder->m_paneFlags;
  list.m_listFlags = ItemListWnd::kNoHighlight;
  dialog.AddChild(&list);
  // Taken out of the dialog before deletion, so no child pointer dangles.
  dialog.RemoveChild(placeholder);
  delete placeholder;
  return true;
}
