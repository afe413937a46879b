#pragma once
// The object container's script methods: GObjContainer's export table. Scripts reach the
// container as the published object "g_ObjContainer". A wrong or missing argument ends the
// script with an error line; only the player of a box, the class name of GetObjList, the
// second text of CounterBox and the last flag of CreateDummy may be left out (nil).

#include "core/rtClass.h"

// GObjContainer's export table (15 rows and the end row).
const ExportRow* GObjContainerExportTable();
