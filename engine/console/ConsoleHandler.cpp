/*
 * Gives both callbacks empty defaults: commands are ignored, OnVariableSet returns false.
 */
#include "core/ConsoleHandler.h"

void ConsoleHandler::OnCommand(int32_t, const ConsoleArgs&) {}

bool ConsoleHandler::OnVariableSet(CVar*, const ConsoleArgs&) { return false; }
