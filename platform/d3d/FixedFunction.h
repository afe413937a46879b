#pragma once
// The GLSL programs that stand in for the fixed-function pipeline, and the values of their
// uniforms. Every value is kept here; a changed one is sent at once, as one counted OpenGL call,
// to the program bound when that program reads it, else to the general program, which reads
// them all. Before each draw Prepare binds the program made for the modes in force (see
// FixedFunctionShaders.h), building it the first time, and sends it the values that changed
// since it last had them: switching to a program already in use costs one call and what really
// changed for it. Until the first draw, and when a variant cannot be had, the general program
// draws.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/d3d/FixedFunctionShaders.h"

namespace d3d {

class FixedFunction {
 public:
  // Variants kept at the most; the general program draws for modes beyond them.
  static constexpr size_t kMaxVariants = 128;

  FixedFunction();
  ~FixedFunction();
  FixedFunction(const FixedFunction&) = delete;
  FixedFunction& operator=(const FixedFunction&) = delete;

  // Compiles, links and binds the general program; false (with the compiler's text in error)
  // when that fails.
  bool Build(char* error, int errorSize);

  void SetInt(Uniform uniform, int value) { SetInts(uniform, 1, &value); }
  void SetBool(Uniform uniform, bool value) { SetInt(uniform, value ? 1 : 0); }
  void SetFloat(Uniform uniform, float value) { SetFloats(uniform, 1, &value); }
  void SetVec2(Uniform uniform, float x, float y);
  void SetVec3(Uniform uniform, float x, float y, float z);
  void SetIVec4(Uniform uniform, int x, int y, int z, int w);
  // An ARGB colour as four floats in 0..1.
  void SetColor(Uniform uniform, uint32_t argb);
  // The first elements of a uniform (all of one that is not an array) from integer or float
  // components; a value equal to the one kept sends nothing.
  void SetInts(Uniform uniform, int elements, const int* values);
  void SetFloats(Uniform uniform, int elements, const float* values);

  // Before a draw: the program for the modes in force, bound, with every value it reads.
  void Prepare();

 private:
  struct Value {
    uint32_t words[kMaxUniformWords] = {};
    int elements = 0;
    // Bumped at each change; 0 while the value was never set.
    uint64_t version = 0;
  };
  struct Program;

  void Set(Uniform uniform, int elements, const void* words);
  Program* ProgramForModes();
  std::unique_ptr<Program> BuildVariant(const std::vector<int32_t>& modes);
  int32_t Mode(Uniform uniform) const;
  bool Irrelevant(Uniform uniform) const;
  // The values of the mode uniforms, one after the other in the order of the table.
  std::vector<int32_t> ModeKey() const;
  void Use(Program& program);
  void Send(Program& program, Uniform uniform);

  Value m_values[kUniformCount];
  uint64_t m_clock = 0;
  std::unique_ptr<Program> m_general;
  // null for modes whose variant failed to build: they draw with the general program.
  std::map<std::vector<int32_t>, std::unique_ptr<Program>> m_variants;
  Program* m_bound = nullptr;
  Program* m_forModes = nullptr;
  bool m_modesChanged = true;
  bool m_reportedFull = false;
};

}  // namespace d3d
