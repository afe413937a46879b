/*
 * Answers three console commands with the text to print. Each function returns its usage line when
 * no name is given. The export command streams a full dump and returns only its outcome, while the
 * two single descriptions share one text block that puts a not-found line in place of an empty
 * description. Natives and classes are fetched anew for each command, so nothing is kept between
 * calls.
 */
#include "engine/script/ClassDumpCommands.h"

#include "core/ConsoleArgs.h"
#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/ref_ptr.h"
#include "core/rtClass.h"
#include "engine/script/ClassDump.h"
#include "script/vokScriptServer.h"

namespace vok::script {

namespace {

// It returns a reference, so a static empty map stands in while there is no script server.
const vokScriptServer::NativeMap& Natives() {
  static const vokScriptServer::NativeMap kNone;
  vokScriptServer* server = g_Kernel->GetScriptServer();
  return server ? server->GetNatives() : kNone;
}

// The block both single descriptions print.
CStr DescriptionText(const CStr& text, const char* notFound) {
  return CStr("\nDescription:\n") + (text.empty() ? CStr(notFound) : text + "\n") + "\n";
}

const rtClass* FindClassExactly(const CStr& name) {
  rtClass** classes = nullptr;
  int count = 0;
  g_Kernel->EnumClasses(&classes, &count);
  const rtClass* found = nullptr;
  for (int i = 0; i < count && !found; ++i) {
    if (name == CStr(classes[i]->m_name)) found = classes[i];
  }
  // The list is released here but the found record is still used by the caller, so only the array
  // of pointers is freed.
  VOK_FREE(classes);
  return found;
}

}  // namespace

CStr DescExportCommand(const ConsoleArgs& args, const CStr& banner) {
  if (args.Count() < 2) return "Usage: /descExport <file name> [skip empty? (yes by default)]\n";
  const CStr name = args.Get(1);
  // The command itself counts as argument 0: "/descExport out.txt 0" has a count of 3 and a flag
  // of 0, so empty classes are written too.
  const bool skipEmpty = args.Count() < 3 || args.GetInt(2) == 1;
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(name.c_str(), cmn::FILE_MODE_WRITE)) return CStr("Could not create file ") + name + "\n";
  ClassDump(Natives(), banner).Write(*stream, skipEmpty);
  // A full disk must not read as a saved description.
  const bool written = stream->GetError() == cmn::FS_ERROR_SUCCESS && stream->Flush() == 0;
  stream->Close();
  if (!written) return CStr("Could not write file ") + name + "\n";
  return CStr("Export description is saved to ") + name + "\n";
}

CStr DescNativeCommand(const ConsoleArgs& args) {
  if (args.Count() < 2) return "Usage: /descNative <native function name>\n";
  return DescriptionText(ClassDump(Natives(), CStr()).DescribeNatives(args.Get(1)), "No such native found...\n");
}

CStr DescClassCommand(const ConsoleArgs& args) {
  if (args.Count() < 2) return "Usage: /descClass <class name>\n";
  return DescriptionText(ClassDump::DescribeClass(FindClassExactly(args.Get(1))), "No such class found...\n");
}

}  // namespace vok::script
