/*
 * Creates objects through a class's factory function, and tests kinship by following the parent
 * links upwards, where a class counts as its own kind.
 */
#include "core/rtClass.h"

#include "core/Kernel.h"
#include "core/Object.h"

Object* rtClass::CreateObject() const {
  if (!m_fnCreateObject) {
    g_Kernel->ReportAssert(CStr::format_("%s:%d", __FILE__, __LINE__), CStr("m_fnCreateObject"));
    return nullptr;
  }
  return m_fnCreateObject();
}

bool rtClass::IsKindOf(const rtClass* other) const {
  for (const rtClass* cls = this; cls; cls = cls->m_fnGetParent ? cls->m_fnGetParent() : nullptr) {
    if (cls == other) return true;
  }
  return false;
}
