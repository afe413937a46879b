#pragma once
// The one GLSL program that stands in for the fixed-function pipeline, and typed setters for
// its uniforms. Every setter is one counted OpenGL call; the program stays bound for the
// life of the device, so a setter takes effect at once.

#include <cstdint>

namespace d3d {

class FixedFunction {
 public:
  FixedFunction() = default;
  ~FixedFunction();
  FixedFunction(const FixedFunction&) = delete;
  FixedFunction& operator=(const FixedFunction&) = delete;

  // Compiles, links and binds the program; false (with the compiler's text in error) when
  // that fails.
  bool Build(char* error, int errorSize);

  // A uniform's location, -1 when the program has none of that name.
  int Location(const char* name) const;

  static void SetInt(int location, int value);
  static void SetBool(int location, bool value) { SetInt(location, value ? 1 : 0); }
  static void SetFloat(int location, float value);
  static void SetVec2(int location, float x, float y);
  static void SetVec3(int location, float x, float y, float z);
  static void SetVec4(int location, const float* v);
  static void SetIVec4(int location, int x, int y, int z, int w);
  static void SetMat3(int location, const float* m);
  static void SetMat4(int location, const float* m);
  // Whole arrays, from element 0's location.
  static void SetIntArray(int location, int count, const int* values);
  static void SetIVec2Array(int location, int count, const int* values);
  static void SetIVec4Array(int location, int count, const int* values);
  static void SetVec2Array(int location, int count, const float* values);
  static void SetVec4Array(int location, int count, const float* values);
  static void SetMat4Array(int location, int count, const float* values);
  // An ARGB colour as four floats in 0..1.
  static void SetColor(int location, uint32_t argb);

 private:
  unsigned m_program = 0;
};

}  // namespace d3d
