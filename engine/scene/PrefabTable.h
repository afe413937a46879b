#pragma once
// The numbered prefab templates of a world: node subtrees read once from the prefab files
// that a list file ("PrefabFiles" with "Item file=...") names, and copied into the scene on
// demand. A prefab's number is its position in reading order (files in list order, "Node"
// elements in document order); an element that could not be read keeps its number with an
// empty entry, so later numbers never move. Templates belong to the table.

#include <memory>
#include <vector>

#include "core/stringvok.h"

class Node;
class XmlDocument;

class PrefabTable {
 public:
  PrefabTable() = default;
  ~PrefabTable();
  PrefabTable(const PrefabTable&) = delete;
  PrefabTable& operator=(const PrefabTable&) = delete;

  // Appends the prefabs of every file the list names. 1 when the list file was read (also when
  // some prefab files were missing); 0 when it is missing or not XML (the table unchanged),
  // or when a prefab file is not XML: loading stops there with a message box, the prefabs of
  // the earlier files stay and nothing of that file is added.
  int CreatePrefabsFromFile(const char* listPath);
  // A new deep copy of the template, owned by the caller; null outside the table or for an
  // empty entry.
  Node* GetPrefab(int number) const;
  // The number of the prefab of that name (exact match), -1 for none.
  int FindPrefab(const char* name) const;
  void ClearPrefabs();

  int Count() const { return static_cast<int>(m_names.size()); }
  const CStr& Name(int number) const { return m_names[static_cast<std::size_t>(number)]; }

 private:
  struct Entry {
    CStr name;
    Node* node = nullptr;
  };
  // Reads the prefab elements of one parsed file into entries.
  static void ReadPrefabs(XmlDocument* document, std::vector<Entry>& entries);
  // 1 read (or skipped as missing), 0 not XML.
  int LoadPrefabFile(const CStr& path);

  std::vector<CStr> m_names;
  std::vector<Node*> m_nodes;
};
