#pragma once
// The scene's classes (the nodes, the landscape, the level object and the cinematic), handed to
// the application's class table so that they register in their fixed places of the order (the
// scene grid's layers). Call before the application is built; a tool or test without an
// application registers them with RegisterSceneClasses.

// Hands every class record of the scene to the application's table; classes already
// handed over or registered are left as they are.
void SupplySceneClasses();
// SupplySceneClasses, then registers the application's whole class table with the Kernel.
void RegisterSceneClasses();
