#pragma once
// GLSL sources of the program that stands in for the fixed-function pipeline.

namespace d3d {

const char* FixedFunctionVertexShader();
const char* FixedFunctionFragmentShader();

}  // namespace d3d
