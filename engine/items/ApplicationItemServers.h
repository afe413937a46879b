#pragma once
// The seven item servers of an application: the program (or a test) installs them once before
// it starts an application, which then makes them through ItemServerFactory.

void InstallItemServers();
