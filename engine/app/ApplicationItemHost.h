#pragma once
// The item servers' way to the application: its renderer, profiler table and 3D lines, always
// those of the application object of the moment. The application installs it before it
// creates the servers and removes it after it has destroyed them.

void InstallApplicationItemHost();
void RemoveApplicationItemHost();
