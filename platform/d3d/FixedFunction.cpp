/*
 * Keeps the latest value of each uniform with a version drawn from one clock, and brings OpenGL
 * programs up to date by comparing versions. The setters end in Set, which drops unchanged values,
 * stamps changed ones and sends them to one program. A changed mode also makes the next Prepare
 * build a key with ModeKey and look up or compile the variant for it. Use then binds the program
 * and sends what it missed while another was bound. Build has to succeed before Prepare, which
 * falls back on the general program.
 */
#include "platform/d3d/FixedFunction.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d/GlCommon.h"

namespace d3d {

namespace {

// Gives the shader's name, or 0 after copying the compiler's log to error; a failed shader is
// deleted here, so the caller has nothing to free.
GLuint Compile(GLenum kind, const std::string& source, char* error, int errorSize) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  glGetShaderInfoLog(shader, errorSize, nullptr, error);
  glDeleteShader(shader);
  return 0;
}

// The linked program of the two stages for these modes (null: the general program); 0 with
// the compiler's text in error when that fails.
GLuint Link(const std::vector<int32_t>* modes, char* error, int errorSize) {
  GLuint vs = Compile(GL_VERTEX_SHADER, FixedFunctionShader(kVertexStage, modes), error, errorSize);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, FixedFunctionShader(kFragmentStage, modes), error, errorSize);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader that is deleted lives on until its program goes, so from here the program
  // is the only thing to free, whether linking worked or not.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  glGetProgramInfoLog(program, errorSize, nullptr, error);
  glDeleteProgram(program);
  return 0;
}

}  // namespace

// Owns one linked program and remembers which uniforms it reads and which versions it has
// received.
struct FixedFunction::Program {
  explicit Program(GLuint program) : name(program) {
    for (int u = 0; u < kUniformCount; ++u) {
      location[u] = glGetUniformLocation(name, Info(static_cast<Uniform>(u)).name);
      // The linker drops a uniform that cannot affect the result, and its location is then -1.
      // Keeping the rest in a list spares Use a walk over the whole table.
      if (location[u] >= 0) reads.push_back(static_cast<Uniform>(u));
    }
  }
  // Deleting the name needs the OpenGL context, so the FixedFunction has to go before the context
  // does.
  ~Program() { glDeleteProgram(name); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  GLuint name;
  // -1 for a uniform the program does not read: a constant in it, or of no use to its path.
  int location[kUniformCount] = {};
  // The version of each value the program holds.
  uint64_t sent[kUniformCount] = {};
  std::vector<Uniform> reads;
};

// Both are defined here because the unique_ptr members need the complete Program type, which the
// header only declares.
FixedFunction::FixedFunction() = default;
FixedFunction::~FixedFunction() = default;

bool FixedFunction::Build(char* error, int errorSize) {
  const GLuint program = Link(nullptr, error, errorSize);
  if (!program) return false;
  m_general = std::make_unique<Program>(program);
  Use(*m_general);
  // The samplers are tied to texture units 0 and 1 once. The values are stored like any others, so
  // each variant that reads them receives them at its first Use.
  SetInt(Uniform::Texture0, 0);
  SetInt(Uniform::Texture1, 1);
  return true;
}

void FixedFunction::SetVec2(Uniform uniform, float x, float y) {
  const float v[2] = {x, y};
  SetFloats(uniform, 1, v);
}

void FixedFunction::SetVec3(Uniform uniform, float x, float y, float z) {
  const float v[3] = {x, y, z};
  SetFloats(uniform, 1, v);
}

void FixedFunction::SetIVec4(Uniform uniform, int x, int y, int z, int w) {
  const int v[4] = {x, y, z, w};
  SetInts(uniform, 1, v);
}

// Alpha is in the top byte but goes last in the vector: 0x80FF0000 becomes 1, 0, 0 and about
// 0.502.
void FixedFunction::SetColor(Uniform uniform, uint32_t argb) {
  const float v[4] = {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
  SetFloats(uniform, 1, v);
}

void FixedFunction::SetInts(Uniform uniform, int elements, const int* values) { Set(uniform, elements, values); }

void FixedFunction::SetFloats(Uniform uniform, int elements, const float* values) { Set(uniform, elements, values); }

void FixedFunction::Set(Uniform uniform, int elements, const void* words) {
  const UniformInfo& info = Info(uniform);
  // Elements beyond the uniform's array are dropped, and a count of zero or less changes nothing.
  elements = std::min(elements, static_cast<int>(info.elements));
  if (elements <= 0) return;
  Value& value = m_values[static_cast<int>(uniform)];
  const size_t bytes = static_cast<size_t>(elements * WordsPerElement(info.type)) * sizeof(uint32_t);
  // The comparison is by bits, so 0.0 and -0.0 count as different. A value never set is stored
  // even when it equals the initial zeros, because version 0 would keep Use from sending it.
  if (value.version != 0 && value.elements == elements && std::memcmp(value.words, words, bytes) == 0) return;
  std::memcpy(value.words, words, bytes);
  value.elements = elements;
  value.version = ++m_clock;
  if (info.mode) m_modesChanged = true;
  // A value the bound program does not read goes to the general program, which reads them all:
  // every change reaches OpenGL once, as it arrives, and a variant bound later that reads it
  // gets it then.
  Program* holder = m_bound && m_bound->location[static_cast<int>(uniform)] >= 0 ? m_bound : m_general.get();
  // Before Build there is no holder: the value is only kept, and the first Use sends it. A mode is
  // a constant in a variant, so its location there is -1 and the change goes to the general
  // program.
  if (holder && holder->location[static_cast<int>(uniform)] >= 0) Send(*holder, uniform);
}

void FixedFunction::Prepare() {
  Program* program = Testing().generalProgram ? m_general.get() : ProgramForModes();
  // A program that stays bound needs nothing here, since Set has already sent it each change it
  // reads.
  if (program != m_bound) Use(*program);
}

FixedFunction::Program* FixedFunction::ProgramForModes() {
  // The key is built only after a mode changed. A null m_forModes remembers that these modes have
  // no variant, so the general program is chosen again without a search.
  if (!m_modesChanged) return m_forModes ? m_forModes : m_general.get();
  m_modesChanged = false;
  std::vector<int32_t> modes = ModeKey();
  auto found = m_variants.find(modes);
  if (found == m_variants.end()) {
    // The limit stops new variants only; those already in the map are still found. The message is
    // printed once.
    if (m_variants.size() >= kMaxVariants) {
      if (!m_reportedFull) std::fprintf(stderr, "device layer: %zu fixed-function variants, no more\n", kMaxVariants);
      m_reportedFull = true;
      m_forModes = nullptr;
      return m_general.get();
    }
    std::unique_ptr<Program> variant = BuildVariant(modes);
    // A failed build is stored as null, so the same modes do not compile again at each return to
    // them; the entry counts towards the limit.
    found = m_variants.emplace(std::move(modes), std::move(variant)).first;
  }
  m_forModes = found->second.get();
  return m_forModes ? m_forModes : m_general.get();
}

std::unique_ptr<FixedFunction::Program> FixedFunction::BuildVariant(const std::vector<int32_t>& modes) {
  char error[1024] = {};
  const GLuint program = Link(&modes, error, sizeof error);
  if (!program) {
    std::fprintf(stderr, "device layer: fixed-function variant: %s\n", error);
    return nullptr;
  }
  ++Testing().counters.variants;
  return std::make_unique<Program>(program);
}

int32_t FixedFunction::Mode(Uniform uniform) const {
  int32_t value;
  // Reads the first word alone, which is the whole value of the single-element bool and integer
  // modes asked for here. A mode never set reads as 0.
  std::memcpy(&value, m_values[static_cast<int>(uniform)].words, sizeof value);
  return value;
}

// A mode that cannot change the picture under the others in force counts as 0, so that it
// makes no variant of its own: the alpha function without the alpha test, the fog modes
// without fog, the material sources without lighting, the point sizes without points.
bool FixedFunction::Irrelevant(Uniform uniform) const {
  switch (uniform) {
    case Uniform::AlphaFunc:
      return Mode(Uniform::AlphaTest) == 0;
    case Uniform::FogVertexMode:
    case Uniform::FogTableMode:
    case Uniform::RangeFog:
      return Mode(Uniform::FogEnable) == 0;
    case Uniform::MaterialSource:
      // Vertices that come already transformed skip lighting in the shader, so their material
      // sources do not matter either.
      return Mode(Uniform::Lighting) == 0 || Mode(Uniform::Transformed) != 0;
    case Uniform::HasPointSize:
    case Uniform::PointScaleEnable:
      return Mode(Uniform::Points) == 0;
    default:
      return false;
  }
}

std::vector<int32_t> FixedFunction::ModeKey() const {
  std::vector<int32_t> modes;
  for (int u = 0; u < kUniformCount; ++u) {
    const Uniform uniform = static_cast<Uniform>(u);
    if (!Info(uniform).mode) continue;
    const size_t first = modes.size();
    modes.resize(first + static_cast<size_t>(Words(uniform)));
    // The words of an irrelevant mode stay in the key as the zeros resize put there. Leaving them
    // out would shift the modes behind them, which FixedFunctionShader finds by position.
    if (Irrelevant(uniform)) continue;
    std::memcpy(modes.data() + first, m_values[u].words, (modes.size() - first) * sizeof(int32_t));
  }
  return modes;
}

void FixedFunction::Use(Program& program) {
  CountGl();
  glUseProgram(program.name);
  m_bound = &program;
  for (Uniform uniform : program.reads) {
    const uint64_t version = m_values[static_cast<int>(uniform)].version;
    // A value that changed at clock 7 and again at 9 while another program was bound is sent once,
    // as version 9. One never set is skipped and keeps the zero OpenGL gave it at linking.
    if (version != 0 && program.sent[static_cast<int>(uniform)] != version) Send(program, uniform);
  }
}

void FixedFunction::Send(Program& program, Uniform uniform) {
  const int u = static_cast<int>(uniform);
  const Value& value = m_values[u];
  const GLint location = program.location[u];
  const GLsizei n = value.elements;
  const auto* ints = reinterpret_cast<const GLint*>(value.words);
  const auto* floats = reinterpret_cast<const GLfloat*>(value.words);
  program.sent[u] = value.version;
  CountGl();
  // The program is named in each call because it need not be the one bound: Set can send to the
  // general program while a variant draws.
  switch (Info(uniform).type) {
    case UniformType::Bool:
    case UniformType::Int:
    case UniformType::Sampler:
      glProgramUniform1iv(program.name, location, n, ints);
      return;
    case UniformType::IVec2:
      glProgramUniform2iv(program.name, location, n, ints);
      return;
    case UniformType::IVec4:
      glProgramUniform4iv(program.name, location, n, ints);
      return;
    case UniformType::Float:
      glProgramUniform1fv(program.name, location, n, floats);
      return;
    case UniformType::Vec2:
      glProgramUniform2fv(program.name, location, n, floats);
      return;
    case UniformType::Vec3:
      glProgramUniform3fv(program.name, location, n, floats);
      return;
    case UniformType::Vec4:
      glProgramUniform4fv(program.name, location, n, floats);
      return;
    case UniformType::Mat3:
      // The matrices go untransposed, as the shader's order of multiplication expects.
      glProgramUniformMatrix3fv(program.name, location, n, GL_FALSE, floats);
      return;
    case UniformType::Mat4:
      glProgramUniformMatrix4fv(program.name, location, n, GL_FALSE, floats);
      return;
  }
}

}  // namespace d3d
