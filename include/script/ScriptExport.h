#pragma once
// Helpers for export tables and global natives.
//
//   const ExportRow kMyExports[] = {
//       ExportMethod("GetName", &GetNameNative, "const char*", "", "the object's name"),
//       ExportEnd(),
//   };

#include <cstdint>

#include "core/rtClass.h"
#include "script/funcStack.h"

// Call forms of ExportRow::kind.
enum ExportKind : int32_t {
  EXPORT_CONTEXT = 0,  // ExportFn, called with a ScriptContext
  EXPORT_STACK = 1,    // NativeMethodFn, called with self and a funcStack
};

// Kind 1: nonzero asks for the outputs to be pushed.
using NativeMethodFn = int (*)(Object* self, funcStack& stack);
// A registered global: nonzero asks for the outputs to be pushed.
using NativeGlobalFn = int (*)(funcStack& stack);

constexpr ExportRow ExportMethod(const char* name, ExportFn fn, const char* returnType, const char* arguments,
                                 const char* description) {
  return ExportRow{name, EXPORT_CONTEXT, fn, 0, returnType, arguments, description};
}

// The row keeps the function in its ExportFn word; the dispatcher converts it back. The
// detour through the generic function type marks the change of signature as intended.
inline ExportRow ExportStackMethod(const char* name, NativeMethodFn fn, const char* returnType,
                                   const char* arguments, const char* description) {
  auto stored = reinterpret_cast<ExportFn>(reinterpret_cast<void (*)()>(fn));
  return ExportRow{name, EXPORT_STACK, stored, 0, returnType, arguments, description};
}

constexpr ExportRow ExportEnd() { return ExportRow{nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr}; }
