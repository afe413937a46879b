#pragma once
// Writes the container's objects into a scene element: each top-level object with the objects
// it holds nested inside its element, in the order of the object list. One pass sorts the
// objects by parent, so the work grows with the number of objects, not with its square.
// An object whose parent is gone (or is itself) is written at the top level: a save keeps
// every object, and the loaded one simply has no parent.

#include <cstdint>
#include <unordered_map>
#include <vector>

class GObj;
class GObjContainer;
class XmlDocument;
class XmlNode;

class SceneObjectWriter {
 public:
  SceneObjectWriter(XmlDocument* document, const GObjContainer& container);

  // Appends the objects to the scene element.
  void Write(XmlNode* scene);
  // The object elements written, nested ones included.
  int32_t Written() const { return m_Written; }
  // Objects looked at while writing: about twice their number.
  int64_t Visits() const { return m_Visits; }

 private:
  void WriteObject(GObj* object, XmlNode* parent, int32_t depth);
  int32_t CountObjectElements(XmlNode* element, int32_t depth);

  XmlDocument* m_Document;
  std::vector<GObj*> m_Top;
  std::unordered_map<int32_t, std::vector<GObj*>> m_Children;
  int32_t m_Written = 0;
  int64_t m_Visits = 0;
};
