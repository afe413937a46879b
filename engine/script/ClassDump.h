#pragma once
// ClassDump: a developer's description, as text, of what scripts can call right now: every
// registered run-time class with the rows of its own export table, and every registered
// global native. It only reads the class records and the natives; the console commands
// descExport, descNative and descClass show its texts.
//
// A class reads
//   Class Name : public Parent
//   {
//   \t[M] int GetRefCount()   /* description */
//   }
// with "[M] " for rows called with a ScriptContext and "[N] " for rows called with a
// funcStack, "??? " for an empty return type and "()" for empty arguments.

#include "core/stringvok.h"
#include "script/vokScriptServer.h"

namespace cmn {
class FileStream;
}

struct rtClass;

class ClassDump {
 public:
  // natives: the natives to describe (the script server's); banner: the build banner the
  // header of Write names.
  ClassDump(const vokScriptServer::NativeMap& natives, const CStr& banner);

  // The class and its own rows, from "Class" to the closing brace (no line break after it);
  // empty for a null record.
  static CStr DescribeClass(const rtClass* cls);
  // One line, without tab or line break, for the native of exactly that name; empty when
  // there is none.
  CStr DescribeNatives(const CStr& name) const;
  // The header, every class the Kernel has registered (in its order; with skipEmpty, only
  // those with export rows) and every native in name order. 1.
  int Write(cmn::FileStream& stream, bool skipEmpty) const;
  // Write over the given classes instead of the Kernel's.
  int WriteClasses(cmn::FileStream& stream, bool skipEmpty, rtClass* const* classes, int count) const;

 private:
  void WriteHeader(cmn::FileStream& stream, bool skipEmpty) const;

  const vokScriptServer::NativeMap& m_natives;
  CStr m_banner;
};
