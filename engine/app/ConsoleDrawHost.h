#pragma once
// The console's way to the screen: its panel, lines and input line are drawn with the
// application's 2D drawing and text, through the renderer of the application object. The
// application installs it once its device exists and removes it before the renderer goes.

//
// The console's texts are kept as a picture and drawn again only when they change (see
// ConsolePicture).

#include <cstdint>

class Kernel;

void InstallConsoleDrawHost(Kernel& kernel);
void RemoveConsoleDrawHost(Kernel& kernel);
// Off: the console's texts are drawn every frame (for comparison and debugging).
void KeepConsolePicture(bool keep);
// After a device reset: the picture's render targets lost what they held.
void ForgetConsolePicture();
// How often the picture has been drawn since the start.
uint64_t ConsolePicturePaintings();
