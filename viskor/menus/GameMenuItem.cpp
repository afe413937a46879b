/*
 * Builds and searches the tree of menu items. The functions that append an item go through Add,
 * which links it to its parent and hands it to the parent's list, so an item lives as long as the
 * one above it.
 */
#include "viskor/menus/GameMenuItem.h"

GameMenuItem::GameMenuItem(const CStr& name, int32_t id, int32_t control) : m_Name(name), m_Id(id), m_Control(control) {}

std::unique_ptr<GameMenuItem> GameMenuItem::MakeLabel(const CStr& name) {
  return std::make_unique<GameMenuItem>(name, 0, CTRL_LABEL);
}

GameMenuItem* GameMenuItem::Add(std::unique_ptr<GameMenuItem> child) {
  // The back link is a plain pointer. The returned pointer stays good when the list grows, since
  // the items themselves do not move.
  child->m_Parent = this;
  m_Children.push_back(std::move(child));
  return m_Children.back().get();
}

GameMenuItem* GameMenuItem::AddPage(const CStr& name) {
  return Add(std::make_unique<GameMenuItem>(name, kPageId, CTRL_BUTTON));
}

GameMenuItem* GameMenuItem::AddButton(const CStr& name, int32_t id) {
  return Add(std::make_unique<GameMenuItem>(name, id, CTRL_BUTTON));
}

GameMenuItem* GameMenuItem::AddCheck(const CStr& name, int32_t id) {
  return Add(std::make_unique<GameMenuItem>(name, id, CTRL_CHECK));
}

GameMenuItem* GameMenuItem::AddSlider(int32_t id) { return Add(std::make_unique<GameMenuItem>(CStr(), id, CTRL_SLIDER)); }

GameMenuItem* GameMenuItem::AddLabel(const CStr& name) { return Add(MakeLabel(name)); }

GameMenuItem* GameMenuItem::AddSpacer() { return Add(std::make_unique<GameMenuItem>(CStr(), 0, CTRL_SPACER)); }

GameMenuItem* GameMenuItem::Find(const CStr& name) {
  if (name == CStr("main")) return this;
  return FindBelow(name);
}

// Looks through the direct children before going deeper: from the root, "Load Game" gives the
// root's own button, not the one under "Local Game".
GameMenuItem* GameMenuItem::FindBelow(const CStr& name) {
  for (const auto& child : m_Children) {
    if (child->m_Name == name) return child.get();
  }
  for (const auto& child : m_Children) {
    if (GameMenuItem* found = child->FindBelow(name)) return found;
  }
  return nullptr;
}

int32_t GameMenuItem::IndexOf(const GameMenuItem* child) const {
  for (std::size_t i = 0; i < m_Children.size(); ++i) {
    if (m_Children[i].get() == child) return static_cast<int32_t>(i);
  }
  return -1;
}
