#pragma once
// The script methods of the launched spells: the export tables of GFlyMagic and GSelectMagic.
// The flying spell's launches take client coordinates. A wrong or missing argument ends the
// script with an error line; a number that is not finite is refused with a log line.

#include "core/rtClass.h"

const ExportRow* GFlyMagicExportTable();
const ExportRow* GSelectMagicExportTable();
