#pragma once
// The footprint snapshot of a static model: the square byte mask in the ".raw" file beside
// the model, which level loading stamps into the passability grids. In memory it is the
// side length n twice (bytes 0 and 1: width and height) and then the file's bytes unchanged,
// n * n of them row after row. n is the whole square root of the file's size, cut to 8 bits.

#include <cstdint>

#include "core/stringvok.h"

// The ".raw" name of a model file: the file name without its last four characters (its
// extension) and ".raw"; a name of three characters or fewer keeps all of them before ".raw".
CStr FootprintSnapshotPath(const CStr& modelFile);

// A buffer of the file's size + 2 from the Kernel allocator (freed with VOK_FREE), or null
// when the model has no snapshot: no file, an empty one, or one that cannot be read. A file
// that is no square of at most 255 by 255 bytes is kept, with a log line.
uint8_t* ReadFootprintSnapshot(const CStr& modelFile);
