#pragma once
// IconTable: the client's dictionary of interface pictures, read once from
// data\if\ico\ico.xml when the media start. An icon name (a model, spell, perk or portrait
// name, or a fixed name of the interface; exact and case-sensitive) gives up to two textures,
// attribute "file" at index 0 and "file1" at index 1. Loading the table also loads the
// program's troop-state pictures (TroopStateIcons) when they are not loaded yet.
//
// A name given twice keeps its second entry; both entries' textures stay held until Release.
// Lookups neither load nor allocate: windows ask many times a frame.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/IRenderer.h"
#include "core/stringvok.h"
#include "viskor/ui_game/MessageBoxFunction.h"

class XmlDocument;

struct IconPair {
  rend::TexHandle textures[2] = {rend::INVALID_HANDLE, rend::INVALID_HANDLE};
};

class IconTable {
 public:
  // Entries beyond this many are left out, with a log line: the file is a modder's.
  static constexpr std::size_t kMaxEntries = 65536;

  // Loads the table at once; a parse error shows its message box (ShowMessageBox when none is
  // given).
  explicit IconTable(IRenderer& renderer, MessageBoxFunction messageBox = nullptr);
  ~IconTable();
  IconTable(const IconTable&) = delete;
  IconTable& operator=(const IconTable&) = delete;

  // 1 when ico.xml was read or cannot be opened (then the table is empty), 0 after a parse
  // error, which leaves the troop-state pictures unloaded.
  int Load();
  // The texture at index 0 or 1 of the name's entry; -1 for another index, an unknown name or
  // an entry without that picture.
  rend::TexHandle GetTexture(const CStr& name, int index) const;
  // Releases every texture of the entries and of the troop-state set and empties the table.
  void Release();

  std::size_t Size() const { return m_Map.size(); }

 private:
  struct NameHash {
    std::size_t operator()(const CStr& name) const;
  };

  void ReadEntries(XmlDocument* document);
  rend::TexHandle LoadPicture(const char* path);
  void LoadTroopStates();

  IRenderer& m_Renderer;
  MessageBoxFunction m_MessageBox;
  std::unordered_map<CStr, IconPair*, NameHash> m_Map;
  // Every entry made, replaced ones too, in load order: the table owns them.
  std::vector<std::unique_ptr<IconPair>> m_Records;
};
