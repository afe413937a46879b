#pragma once
// The run-time classes the application registers when it is built, in their fixed order: the
// scene's node classes, the window classes, then the landscape, the level and the cinematic.
// Registration order is class index (after Object 0, the console 1 and the script server 2),
// and the scene grid takes a node's layer from its class index: the order never changes.
//
// The window classes are the toolkit's own. The others belong to later subsystems, which hand
// their records over with SupplyApplicationClass before the application is built. A class not
// handed over is registered under its name as a reserved record, so that every index stays
// where the order puts it: the record names its parent, exports nothing and cannot be created.

struct rtClass;

constexpr int kApplicationClassCount = 25;

// Replaces the reserved record of the class of that name; false when the name is not one of
// the application's classes or its class is registered already.
bool SupplyApplicationClass(rtClass* record);
// The record registered (or to be registered) in that place of the order; null outside it.
rtClass* ApplicationClass(int position);
// Registers, in order, every class of the table whose name is not registered yet.
void RegisterApplicationClasses();
