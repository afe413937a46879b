#pragma once
// The run-time classes of the toolkit's controls. Dialog files and owners create controls by
// class name, so the classes must be known to the Kernel before the first dialog is read.

// Registers every control class not registered yet; safe to call more than once.
void RegisterControlClasses();
