#pragma once
// The console commands that show ClassDump's descriptions: descExport writes the whole dump
// to a file, descNative and descClass describe one native or one class. Each returns the
// text the command prints on the console; the application registers the commands.

#include "core/stringvok.h"

class ConsoleArgs;

namespace vok::script {

// /descExport <file name> [skip empty]: the dump goes to the file, through the file system;
// classes without export rows are left out unless the flag is given and is not 1.
CStr DescExportCommand(const ConsoleArgs& args, const CStr& banner);
// /descNative <name>: the registered global native of exactly that name.
CStr DescNativeCommand(const ConsoleArgs& args);
// /descClass <name>: the registered class of exactly that name.
CStr DescClassCommand(const ConsoleArgs& args);

}  // namespace vok::script
