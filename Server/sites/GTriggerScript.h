#pragma once
// The script methods of triggers: GTrigger's export table (ten rows and the end row). The
// trigger's function gets the trigger as its one argument and reads and keeps its state
// through these.

#include "core/rtClass.h"

const ExportRow* GTriggerExportTable();
