#pragma once
// The message box the client's tables show their load errors in: ShowMessageBox in the game,
// a recorder in the tests (caption, text, button style; the result as ShowMessageBox's).

#include <cstdint>

#include "core/stringW.h"

using MessageBoxFunction = int (*)(const CStrW& caption, const CStrW& text, int32_t style);
