#pragma once
// The script natives of the console's export table (Clear, PrintF, InputLine,
// executeCommand, Toggle, SetScreenSize). The console belongs to the engine core, which does
// not link the script engine; the script server attaches the table to the console's class
// record when it starts.

#include "core/rtClass.h"

namespace vok::script {

// Gives the console's class record the table unless it already has one.
void AttachConsoleExports();

}  // namespace vok::script
