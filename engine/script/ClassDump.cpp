/*
 * Turns class records and registered natives into readable text. Write fetches the kernel's class
 * list and passes it to WriteClasses, which writes the header, the classes and then the natives.
 * Class rows and natives both go through DescribeFunction, so they read alike. The native map is
 * held by reference: it must outlive the dump, and natives registered later show up in the next
 * text.
 */
#include "engine/script/ClassDump.h"

#include "core/FileStream.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/rtClass.h"
#include "script/ScriptExport.h"

namespace {

constexpr const char* kRule = "-==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==- -==-\n";

bool IsEmpty(const char* text) { return !text || !*text; }

// A table that starts with its end row counts as empty, just like a null table.
bool HasExports(const rtClass* cls) { return cls->m_exports && cls->m_exports[0].name; }

// The parts every described function shares: return type, name, arguments, description.
CStr DescribeFunction(const char* returnType, const char* name, const char* arguments, const char* description) {
  // Return type "int", name "GetLandSize" and no arguments give "int GetLandSize()"; with
  // arguments "int a" the end reads "( int a )".
  CStr text = IsEmpty(returnType) ? CStr("??? ") : CStr(returnType) + " ";
  text += CStr(name);
  text += IsEmpty(arguments) ? CStr("()") : CStr("( ") + arguments + " )";
  if (!IsEmpty(description)) text += CStr("   /* ") + description + " */";
  return text;
}

CStr KindMarker(int32_t kind) {
  if (kind == EXPORT_CONTEXT) return "[M] ";
  // Any other kind gets no marker.
  if (kind == EXPORT_STACK) return "[N] ";
  return CStr();
}

}  // namespace

ClassDump::ClassDump(const vokScriptServer::NativeMap& natives, const CStr& banner)
    : m_natives(natives), m_banner(banner) {}

CStr ClassDump::DescribeClass(const rtClass* cls) {
  if (!cls) return CStr();
  CStr text = CStr("Class ") + cls->m_name;
  // A root class has either no parent function or one that returns null; both leave out the
  // "public" part.
  const rtClass* parent = cls->m_fnGetParent ? cls->m_fnGetParent() : nullptr;
  if (parent) text += CStr(" : public ") + parent->m_name;
  text += "\n{\n";
  if (!HasExports(cls)) text += "\t[Empty export table so far]\n";
  for (const ExportRow* row = cls->m_exports; row && row->name; ++row) {
    text += CStr("\t") + KindMarker(row->kind) +
            DescribeFunction(row->returnType, row->name, row->arguments, row->description) + "\n";
  }
  text += "}";
  return text;
}

CStr ClassDump::DescribeNatives(const CStr& name) const {
  auto entry = m_natives.find(name);
  if (entry == m_natives.end()) return CStr();
  const vokScriptServer::NativeInfo& info = entry->second;
  return DescribeFunction(info.returnType.c_str(), name.c_str(), info.arguments.c_str(), info.description.c_str());
}

int ClassDump::Write(cmn::FileStream& stream, bool skipEmpty) const {
  rtClass** classes = nullptr;
  int count = 0;
  g_Kernel->EnumClasses(&classes, &count);
  WriteClasses(stream, skipEmpty, classes, count);
  // Only the array handed out by EnumClasses is released; the class records it points to are not.
  VOK_FREE(classes);
  return 1;
}

int ClassDump::WriteClasses(cmn::FileStream& stream, bool skipEmpty, rtClass* const* classes, int count) const {
  WriteHeader(stream, skipEmpty);
  stream.WriteString("** Classes **\n\n");
  for (int i = 0; i < count; ++i) {
    // skipEmpty filters classes only; the natives below are written in full either way.
    if (skipEmpty && !HasExports(classes[i])) continue;
    stream.WriteString((DescribeClass(classes[i]) + "\n\n").c_str());
  }
  stream.WriteString("\n\n\n");
  stream.WriteString("** Global native functions **\n\n");
  // Each name is looked up again in DescribeNatives, so a dump line equals the text for a single
  // native.
  for (const auto& entry : m_natives) stream.WriteString((DescribeNatives(entry.first) + "\n\n").c_str());
  return 1;
}

void ClassDump::WriteHeader(cmn::FileStream& stream, bool skipEmpty) const {
  stream.WriteString(kRule);
  stream.WriteString("-==\n");
  stream.WriteString("-== Log category  : Generic export description\n");
  stream.WriteString("-== Type\t\t  : ");
  stream.WriteString(skipEmpty ? "Skiping those classes w/ empty export map\n" : "All\n");
  stream.WriteString((CStr("-== Build         : ") + m_banner + "\n").c_str());
  stream.WriteString("-==\n");
  stream.WriteString("-== Note, this is a run-time info, so some functions and classes might\n");
  stream.WriteString("-== be unavailable if, for instance, server is not loaded yet...\n");
  stream.WriteString("-==\n");
  stream.WriteString(kRule);
  stream.WriteString("\n");
}
