#pragma once
// The footprint snapshot of a static model: the square byte mask in the ".raw" file beside
// the model, which level loading stamps into the passability grids. In memory it is the
// side length n twice (bytes 0 and 1: width and height) and then the file's n * n bytes,
// row after row.

#include <cstdint>

#include "core/stringvok.h"

// The ".raw" name of a model file: the file name without its last four characters (its
// extension) and ".raw"; a name of three characters or fewer is taken whole.
CStr FootprintSnapshotPath(const CStr& modelFile);

// A buffer from the Kernel allocator (freed with VOK_FREE), or null when the model has no
// snapshot: no file, an empty one, one that cannot be read, or one that is not a square of
// at most 255 by 255 bytes (the last two with a log line).
uint8_t* ReadFootprintSnapshot(const CStr& modelFile);
