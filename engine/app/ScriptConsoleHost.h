#pragma once
// The console's way into the script engine: console lines that are not commands, conScript
// files and the completion of script names run through the Kernel's script server. The
// application installs it once the server runs and removes it before the server stops; a
// console that already has a script host keeps it.

class Kernel;

void InstallScriptConsoleHost(Kernel& kernel);
void RemoveScriptConsoleHost(Kernel& kernel);
