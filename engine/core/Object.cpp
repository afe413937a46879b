/*
 * Keeps objects in a tree, with each parent's children in a doubly linked list that runs through
 * the children themselves, so an object can be in one list at a time. Copying an object clones the
 * tree below it. Reference counts are separate from the tree: linking and unlinking leave them
 * alone. The property and XML methods here return fixed results and touch nothing.
 */
#include "core/Object.h"

#include "core/Kernel.h"

namespace {
// Serial number of the next default name; a negative value counts as 0.
int32_t s_objectSerial = 0;

CStr NextDefaultName() { return CStr::format_("Object%d", vok::TakeObjectSerial()); }
}  // namespace

namespace vok {
// After a value of 7 the next default names are "Object7" and "Object8"; after -3 the next is
// "Object0".
void SetObjectSerial(int32_t value) { s_objectSerial = value; }

int32_t TakeObjectSerial() {
  if (s_objectSerial < 0) s_objectSerial = 0;
  return s_objectSerial++;
}
}  // namespace vok

rtClass* Object::GetClassRecord() {
  static rtClass record = {"Object", static_cast<int32_t>(sizeof(Object)), &Object::Create, nullptr, 0, nullptr, 0};
  return &record;
}

Object* Object::Create() { return new Object(); }

Object::Object() : m_name(NextDefaultName()) {}

// The copy keeps the name, so it uses up no serial number. Links and the reference count are not
// taken over; AddChild links each clone to the copy in the original order.
Object::Object(const Object& other)
    : m_name(other.m_name),
      m_externName(other.m_externName),
      m_isExtern(other.m_isExtern),
      m_saved(other.m_saved),
      m_changed(other.m_changed) {
  for (Object* child = other.m_firstChild; child; child = child->m_next) {
    AddChild(child->Clone());
  }
}

// The kernel is used without a test, so it must outlive every object.
Object::~Object() { g_Kernel->OnObjectDestroyed(this); }

Object* Object::Clone() const { return new Object(*this); }

int Object::ReadItemFromXmlNode(XmlDocument*, XmlNode*) { return 1; }

int Object::SetProperty(int, const void*) { return 0; }

int Object::GetProperty(int, void*) { return 0; }

int Object::EnumProperties(void*) { return 1; }

// The node must not be in another list, since its links are overwritten without detaching it. The
// object's own m_changed stays as it is; marking starts at its parent.
int Object::AddChild(Object* node) {
  VOK_ASSERT(node);
  if (!node) return 1;
  Object* child = node;
  child->m_prev = m_lastChild;
  if (m_lastChild) {
    m_lastChild->m_next = child;
  } else {
    m_firstChild = child;
  }
  m_lastChild = child;
  child->m_next = nullptr;
  child->m_parent = this;
  ++m_childCount;
  // Ancestors learn that something below them grew; an already marked one has told its own.
  for (Object* up = m_parent; up && !up->m_changed; up = up->m_parent) up->m_changed = 1;
  return 1;
}

// Only unlinks: the node is neither deleted nor released. It must be a child of this object, which
// is not checked.
int Object::RemoveChild(Object* node) {
  VOK_ASSERT(node);
  if (!node) return 1;
  Object* child = node;
  if (child->m_prev) {
    child->m_prev->m_next = child->m_next;
  } else {
    m_firstChild = child->m_next;
  }
  if (child->m_next) {
    child->m_next->m_prev = child->m_prev;
  } else {
    m_lastChild = child->m_prev;
  }
  child->m_parent = nullptr;
  child->m_next = nullptr;
  child->m_prev = nullptr;
  --m_childCount;
  return 1;
}

int Object::AddRef() { return ++m_refCount; }

int Object::Release() {
  int count = --m_refCount;
  if (count <= 0) delete this;
  // The count is kept in a local because the object may be gone by now.
  return count;
}

int Object::GetRefCount() const { return m_refCount; }

rtClass* Object::GetClass() const { return GetClassRecord(); }

const char* Object::GetClassName() const { return GetClass()->m_name; }

int Object::DeleteChildren() {
  while (Object* child = m_firstChild) {
    // Unlinking moves m_firstChild on, which is what ends the loop.
    RemoveChild(child);
    delete child;
  }
  return 1;
}
