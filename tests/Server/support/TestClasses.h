#pragma once
// Test programs stand in for the later libraries' classes, and two stand-ins may share a name
// (a unit on the grid, a unit of the script tests): the record of the running test is the one
// the Kernel finds by that name.

#include <initializer_list>

#include "core/Kernel.h"
#include "core/rtClass.h"

inline void UseTestClasses(std::initializer_list<rtClass*> records) {
  for (rtClass* record : records) {
    rtClass* known = g_Kernel->FindClass(record->m_name);
    if (known == record) continue;
    if (known) g_Kernel->UnregisterClass(known);
    g_Kernel->RegisterClass(record);
  }
}

// A stand-in registered under the class name of a later library's class, with a C++ name of
// its own so that a test program may link that library too. Self is the stand-in itself.
template <class Self, const char* Name, class Base>
class NamedStandIn : public Base {
 public:
  static rtClass* GetClassRecord() {
    static rtClass record = {Name, static_cast<int32_t>(sizeof(Self)), &NamedStandIn::CreateInstance,
                             &Base::GetClassRecord, -1, nullptr, 0};
    return &record;
  }
  static Object* CreateInstance() { return new Self(); }
  rtClass* GetClass() const override { return GetClassRecord(); }
};
