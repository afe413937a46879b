#pragma once
// The spells' run-time classes and model records: GMagic, GFlyMagic and GSelectMagic go to
// the Kernel's registry, and the models of the two spell classes get their records. The
// player library's server part calls it when it registers its classes; repeated calls change
// nothing.

void RegisterMagicClasses();
