#include "platform/d3d/FixedFunction.h"

#include "platform/d3d/FixedFunctionShaders.h"
#include "platform/d3d/GlCommon.h"

namespace d3d {

namespace {

GLuint Compile(GLenum kind, const char* source, char* error, int errorSize) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  glGetShaderInfoLog(shader, errorSize, nullptr, error);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

FixedFunction::~FixedFunction() {
  if (m_program) glDeleteProgram(m_program);
}

bool FixedFunction::Build(char* error, int errorSize) {
  GLuint vs = Compile(GL_VERTEX_SHADER, FixedFunctionVertexShader(), error, errorSize);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, FixedFunctionFragmentShader(), error, errorSize);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  m_program = glCreateProgram();
  glAttachShader(m_program, vs);
  glAttachShader(m_program, fs);
  glLinkProgram(m_program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    glGetProgramInfoLog(m_program, errorSize, nullptr, error);
    return false;
  }
  glUseProgram(m_program);
  SetInt(Location("uTexture0"), 0);
  SetInt(Location("uTexture1"), 1);
  return true;
}

int FixedFunction::Location(const char* name) const { return glGetUniformLocation(m_program, name); }

void FixedFunction::SetInt(int location, int value) {
  CountGl();
  glUniform1i(location, value);
}

void FixedFunction::SetFloat(int location, float value) {
  CountGl();
  glUniform1f(location, value);
}

void FixedFunction::SetVec2(int location, float x, float y) {
  CountGl();
  glUniform2f(location, x, y);
}

void FixedFunction::SetVec3(int location, float x, float y, float z) {
  CountGl();
  glUniform3f(location, x, y, z);
}

void FixedFunction::SetVec4(int location, const float* v) {
  CountGl();
  glUniform4fv(location, 1, v);
}

void FixedFunction::SetIVec4(int location, int x, int y, int z, int w) {
  CountGl();
  glUniform4i(location, x, y, z, w);
}

void FixedFunction::SetMat3(int location, const float* m) {
  CountGl();
  glUniformMatrix3fv(location, 1, GL_FALSE, m);
}

void FixedFunction::SetMat4(int location, const float* m) {
  CountGl();
  glUniformMatrix4fv(location, 1, GL_FALSE, m);
}

void FixedFunction::SetIntArray(int location, int count, const int* values) {
  CountGl();
  glUniform1iv(location, count, values);
}

void FixedFunction::SetIVec2Array(int location, int count, const int* values) {
  CountGl();
  glUniform2iv(location, count, values);
}

void FixedFunction::SetIVec4Array(int location, int count, const int* values) {
  CountGl();
  glUniform4iv(location, count, values);
}

void FixedFunction::SetVec2Array(int location, int count, const float* values) {
  CountGl();
  glUniform2fv(location, count, values);
}

void FixedFunction::SetVec4Array(int location, int count, const float* values) {
  CountGl();
  glUniform4fv(location, count, values);
}

void FixedFunction::SetMat4Array(int location, int count, const float* values) {
  CountGl();
  glUniformMatrix4fv(location, count, GL_FALSE, values);
}

void FixedFunction::SetColor(int location, uint32_t argb) {
  const float v[4] = {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
  SetVec4(location, v);
}

}  // namespace d3d
