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
