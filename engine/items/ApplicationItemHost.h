#pragma once
// The item servers' way to the application: its renderer, profiler table and 3D lines, always
// those of the application object of the moment. Installed when the application makes its
// servers (ApplicationItemServers) and removed after it has destroyed them.

void InstallApplicationItemHost();
void RemoveApplicationItemHost();
