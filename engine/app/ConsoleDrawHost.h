#pragma once
// The console's way to the screen: its panel, lines and input line are drawn with the
// application's 2D drawing and text, through the renderer of the application object. The
// application installs it once its device exists and removes it before the renderer goes.

class Kernel;

void InstallConsoleDrawHost(Kernel& kernel);
void RemoveConsoleDrawHost(Kernel& kernel);
