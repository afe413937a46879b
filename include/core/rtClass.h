#pragma once
// Run-time class descriptors: one static record per class, registered with the Kernel and
// used to create objects by class name and to test kinds.

#include <cstdint>
#include <type_traits>

class Object;
class ScriptContext;

// Call form 0: native called with the script call context.
using ExportFn = int (*)(ScriptContext& ctx);

struct ExportRow {
  const char* name;         // method name as scripts see it; null ends the table
  int32_t kind;             // 0: called with a ScriptContext; 1: called with self and a funcStack
  ExportFn function;
  int32_t reserved;
  const char* returnType;   // descriptive only
  const char* arguments;    // descriptive only
  const char* description;
};

struct rtClass {
  const char* m_name;
  int32_t m_size;
  Object* (*m_fnCreateObject)();
  rtClass* (*m_fnGetParent)();
  int32_t m_index;  // registration order; -1 until registered (0 for Object)
  const ExportRow* m_exports;
  int32_t m_scriptRef;  // reference of the class's script table; 0 until built

  // Reports through the Kernel and yields null when the class has no create function.
  Object* CreateObject() const;
  bool IsKindOf(const rtClass* other) const;
};

// Declares the run-time class machinery inside a class body derived from Object.
#define RT_DECLARE_CLASS(Cls)                 \
 public:                                      \
  static rtClass* GetClassRecord();           \
  static Object* CreateInstance();            \
  rtClass* GetClass() const override;

// Defines it in one source file; Parent is the direct base class, exports a table or nullptr.
#define RT_IMPLEMENT_CLASS(Cls, Parent, exports)                                       \
  rtClass* Cls::GetClassRecord() {                                                     \
    static rtClass record = {#Cls,           static_cast<int32_t>(sizeof(Cls)),        \
                             &Cls::CreateInstance, &Parent::GetClassRecord, -1,        \
                             exports,        0};                                       \
    return &record;                                                                    \
  }                                                                                    \
  Object* Cls::CreateInstance() { return new Cls(); }                                  \
  rtClass* Cls::GetClass() const { return Cls::GetClassRecord(); }

// The object when it is non-null and of the class (or a subclass), else null. A function, so
// that an argument with effects (a call that creates an object) is evaluated once; a pointer
// to const gives a pointer to const.
template <class Cls, class T>
std::conditional_t<std::is_const_v<T>, const Cls*, Cls*> rt_dyncast(T* obj) {
  if (!obj || !obj->IsKindOf(Cls::GetClassRecord())) return nullptr;
  return static_cast<std::conditional_t<std::is_const_v<T>, const Cls*, Cls*>>(obj);
}

#define RT_DYNCAST(obj, Cls) rt_dyncast<Cls>(obj)
