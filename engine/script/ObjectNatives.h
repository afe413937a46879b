#pragma once
// The script natives of Object's own export table (GetRefCount, GetClassName). They live with
// the script engine, which the engine core does not link; the script server attaches them to
// Object's class record when it starts.

#include "core/rtClass.h"

namespace vok::script {

const ExportRow* ObjectExports();
// Gives Object's class record the table unless it already has one.
void AttachObjectExports();

}  // namespace vok::script
