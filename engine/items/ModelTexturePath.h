#pragma once
// The path under which a model file names its texture: the model's folder (up to its last
// slash or backslash), a backslash and the name, every '/' turned into '\' and the whole
// lower-cased. A model path without a folder finds its texture in the current folder.

#include "core/stringvok.h"

CStr ModelTexturePath(const CStr& modelPath, const char* textureName);
