/*
 * Builds the lookup path of a model's texture from the model's folder, in one spelling for slashes
 * and letter case.
 */
#include "engine/items/ModelTexturePath.h"

#include <algorithm>
#include <cctype>
#include <string>

CStr ModelTexturePath(const CStr& modelPath, const char* textureName) {
  const std::string model = modelPath.c_str();
  const std::size_t slash = model.find_last_of("/\\");
  std::string texture = slash == std::string::npos ? textureName : model.substr(0, slash) + "\\" + textureName;
  std::replace(texture.begin(), texture.end(), '/', '\\');
  // Taken as unsigned char, because std::tolower is undefined for the negative values that bytes
  // above 127 can give.
  std::transform(texture.begin(), texture.end(), texture.begin(), [](unsigned char c) { return std::tolower(c); });
  return CStr(texture.c_str());
}
