#pragma once
// Object: the root of every run-time class. Reference counted (0 after construction),
// named, with an intrusive list of children that it holds by plain pointer.

#include "core/rtClass.h"
#include "core/stringvok.h"

class XmlDocument;
class XmlNode;

class Object {
 public:
  Object();
  Object(const Object& other);
  Object& operator=(const Object&) = delete;

  virtual Object* Clone() const;
  // The generic XML form (core/ObjectXml.h, defined in engine/file/ObjectXml.cpp): the name,
  // a sibling check and the child elements. 1 read, 0 at the first failure; children read
  // before it stay attached.
  virtual int ReadFromXmlNode(XmlDocument* doc, XmlNode* node);
  virtual int ReadItemFromXmlNode(XmlDocument* doc, XmlNode* node);
  // "name", then "extern" alone for an extern object, else "class" and the saved children.
  // An unnamed object is first given the default name "Node" + the next serial. 1 written.
  virtual int WriteToXmlNode(XmlDocument* doc, XmlNode* node);
  virtual int SetProperty(int id, const void* value);
  virtual int GetProperty(int id, void* result);
  virtual int EnumProperties(void* sink);
  virtual int AddChild(Object* child);
  virtual int RemoveChild(Object* child);
  virtual int AddRef();
  virtual int Release();
  virtual int GetRefCount() const;
  virtual rtClass* GetClass() const;
  virtual const char* GetClassName() const;
  virtual ~Object();

  static rtClass* GetClassRecord();
  static Object* Create();

  bool IsKindOf(const rtClass* cls) const { return GetClass()->IsKindOf(cls); }
  int DeleteChildren();

  CStr m_name;
  CStr m_externName;
  uint8_t m_isExtern = 0;
  uint8_t m_saved = 1;
  uint8_t m_changed = 0;
  Object* m_parent = nullptr;
  Object* m_firstChild = nullptr;
  Object* m_lastChild = nullptr;
  Object* m_next = nullptr;
  Object* m_prev = nullptr;
  int32_t m_childCount = 0;
  int32_t m_refCount = 0;
  int32_t m_scriptRef = 0;
  uint8_t m_flag = 0;

};

namespace vok {
// Sets the serial number the next default object name uses.
void SetObjectSerial(int32_t value);
// The serial number for the next default name; the following one is one higher.
int32_t TakeObjectSerial();
}  // namespace vok
