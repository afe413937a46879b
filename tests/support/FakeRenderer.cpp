/*
 * Implements every renderer entry point in memory, so code that draws can run without a device and
 * be checked afterwards. Most calls first pass through Record, which turns the arguments into text
 * through the ArgText overloads, and then update a small model: matrix stack, state depths,
 * textures, buffers, lights and viewport. Textures and buffers live in maps keyed by handle, and
 * the lookup helpers turn a handle into an entry or null. A vertex buffer's bytes are captured
 * when it is unlocked, so a test sees them only after a lock, a fill and an unlock, in that order.
 */
#include "support/FakeRenderer.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace {

// Bytes per vertex of each rend::VertexType, as the real renderer lays them out.
constexpr int kStrides[rend::VT_COUNT] = {24, 32, 28, 16, 28, 36, 44, 40, 28, 36, 32, 8, 12, 4, 8, 16};

// A null pointer becomes visible text, because building a std::string from null is undefined
// behaviour.
std::string ArgText(const char* value) { return value ? value : "(null)"; }
std::string ArgText(const CStr& value) { return value.c_str(); }
// As a non-template exact match this wins over the integral template below for bool arguments.
std::string ArgText(bool value) { return value ? "1" : "0"; }
// %g keeps six significant digits and drops trailing zeros, so 1.0 is recorded as "1" and 0.5 as
// "0.5". Tests that compare argument text must expect that form.
std::string ArgText(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}
std::string ArgText(float value) { return ArgText(static_cast<double>(value)); }
// Takes integers and enums by exact match. Without it an int argument would be ambiguous between
// the bool and double overloads.
template <typename T>
std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, std::string> ArgText(T value) {
  // std::to_string has no overload for scoped enums, so an enum is recorded as its numeric value.
  // The branch is chosen at compile time, which keeps the cast out of the integer case.
  if constexpr (std::is_enum_v<T>) {
    return std::to_string(static_cast<int64_t>(value));
  } else {
    return std::to_string(value);
  }
}

// Gives 0 for a type outside the table, which AddVb treats as a reason to refuse the buffer. An
// enumerator added without a size in the table would also read as 0, as the rest of the array is
// zero-initialised.
int StrideOf(rend::VertexType type) { return type >= 0 && type < rend::VT_COUNT ? kStrides[type] : 0; }

}  // namespace

FakeRenderer::FakeRenderer() {
  m_viewport.Width = 1024;
  m_viewport.Height = 768;
  // The matrix methods use back() without checking, so the stack must hold at least one entry from
  // the start. MatPop keeps this true by leaving the last one in place.
  m_matrices.emplace_back();
}

template <typename... Args>
void FakeRenderer::Record(const char* name, const Args&... args) {
  // Leaving here skips the formatting as well as the storage. The callers still update their own
  // state, so depths, textures, buffers and vertex writes stay correct with recording off.
  if (!m_recording) return;
  std::string text;
  ((text += (text.empty() ? "" : ",") + ArgText(args)), ...);
  m_calls.push_back(Call{name, text});
}

std::vector<FakeRenderer::Call> FakeRenderer::CallsNamed(const std::string& name) const {
  std::vector<Call> found;
  for (const Call& call : m_calls)
    if (call.name == name) found.push_back(call);
  return found;
}

int FakeRenderer::Count(const std::string& name) const {
  return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) { return c.name == name; }));
}

// An empty filter lets every name through. Repeated calls stay in the result as repeated names, so
// a test can compare whole sequences.
std::vector<std::string> FakeRenderer::Names(const std::set<std::string>& filter) const {
  std::vector<std::string> names;
  for (const Call& call : m_calls)
    if (filter.empty() || filter.count(call.name)) names.push_back(call.name);
  return names;
}

// A state that was not yet pushed or popped reads as 0. Pops are not clamped, so one pop too many
// shows up as -1.
int FakeRenderer::StackDepth(const std::string& state) const {
  auto it = m_depths.find(state);
  return it == m_depths.end() ? 0 : it->second;
}

const FakeRenderer::Texture* FakeRenderer::FindTexture(rend::TexHandle texture) const {
  auto it = m_textures.find(texture);
  return it == m_textures.end() ? nullptr : &it->second;
}

// The mutable lookup behind the texture methods; null means the handle was not given out or its
// texture has been erased. The pointer stays good while other textures come and go, since std::map
// does not move its nodes, but not past the erase in ReleaseTexture.
FakeRenderer::Texture* FakeRenderer::Find(rend::TexHandle texture) {
  auto it = m_textures.find(texture);
  return it == m_textures.end() ? nullptr : &it->second;
}

const FakeRenderer::Buffer* FakeRenderer::FindVb(rend::VbHandle vb) const {
  auto it = m_vbs.find(vb);
  return it == m_vbs.end() ? nullptr : &it->second;
}

const FakeRenderer::Buffer* FakeRenderer::FindIb(rend::IbHandle ib) const {
  auto it = m_ibs.find(ib);
  return it == m_ibs.end() ? nullptr : &it->second;
}

void FakeRenderer::SetViewportSize(uint32_t width, uint32_t height) {
  m_viewport.Width = width;
  m_viewport.Height = height;
}

void FakeRenderer::SetDefaultTextureSize(int width, int height) {
  m_defaultWidth = width;
  m_defaultHeight = height;
}

// Changes only the reported size. Stored pixels keep their length until the next LockTexture or
// UploadTexImage.
void FakeRenderer::SetTextureSize(rend::TexHandle texture, int width, int height) {
  if (Texture* t = Find(texture)) {
    t->width = width;
    t->height = height;
  }
}

// ---- Life cycle ----

void FakeRenderer::DecRef() { Record("DecRef"); }
void FakeRenderer::IncRef() { Record("IncRef"); }
// Answers null for any name, so a caller finds no further interfaces here.
void* FakeRenderer::QueryIface(const char* name) {
  Record("QueryIface", name);
  return nullptr;
}
int FakeRenderer::Reset() {
  Record("Reset");
  return 1;
}
int FakeRenderer::Create(rend::LogFunc, Kernel*) {
  Record("Create");
  return 1;
}
int FakeRenderer::CreateDevice() {
  Record("CreateDevice");
  return 1;
}
int FakeRenderer::SwitchDisplayModes(rend::WindowHandle, int width, int height, int fullScreen) {
  Record("SwitchDisplayModes", width, height, fullScreen);
  // Each failure uses up one from the count set by FailSwitches. After FailSwitches(2) the first
  // two switches return 0 and the third succeeds. The attempt is recorded either way, and the
  // return comes before the viewport changes.
  if (m_failSwitches > 0) {
    --m_failSwitches;
    return 0;
  }
  SetViewportSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  return 1;
}

// ---- Render states: pushes and pops keep a depth per state ----

#define FAKE_STATE_QUARTET_IMPL(Name, Type)                                  \
  void FakeRenderer::Push##Name(Type value) {                                \
    Record("Push" #Name, value);                                             \
    ++m_depths[#Name];                                                       \
  }                                                                          \
  void FakeRenderer::Push##Name() {                                          \
    Record("Push" #Name);                                                    \
    ++m_depths[#Name];                                                       \
  }                                                                          \
  void FakeRenderer::Pop##Name() {                                           \
    Record("Pop" #Name);                                                     \
    --m_depths[#Name];                                                       \
  }                                                                          \
  void FakeRenderer::Set##Name(Type value, bool differs) { Record("Set" #Name, value, differs); }
// Expands into four methods for each listed state. The depth key is the bare state name, so
// PushBlend and PopBlend both move the "Blend" entry while the recorded names keep their prefix.
// Both push forms add one level; the Set form leaves the depth alone.
REND_STATE_LIST(FAKE_STATE_QUARTET_IMPL)
#undef FAKE_STATE_QUARTET_IMPL

// ---- Matrices: a plain stack ----

void FakeRenderer::MatPush(const CMatrix& m) {
  Record("MatPush");
  // The new top is the old top with m multiplied on the right, as in MatMul, while the old top
  // stays below for MatPop to bring back.
  m_matrices.push_back(m_matrices.back() * m);
}
void FakeRenderer::MatPush() {
  Record("MatPush");
  // Passing the vector's own last element is fine even if it has to grow, as push_back must work
  // for a reference into the vector itself.
  m_matrices.push_back(m_matrices.back());
}
void FakeRenderer::MatPop(bool actuate) {
  Record("MatPop", actuate);
  // Popping the last entry is recorded but has no effect, which keeps back() valid for the other
  // matrix methods.
  if (m_matrices.size() > 1) m_matrices.pop_back();
}
void FakeRenderer::MatActuate() { Record("MatActuate"); }
void FakeRenderer::MatMul(const CMatrix& m) {
  Record("MatMul");
  m_matrices.back() = m_matrices.back() * m;
}
void FakeRenderer::MatMulR(const CMatrix& m) {
  Record("MatMulR");
  // Multiplies on the left, the opposite order to MatMul. Matrix products do not commute, so the
  // two must not be swapped.
  m_matrices.back() = m * m_matrices.back();
}
// Refers into the stack itself: a later MatMul or MatSet changes what the caller sees, and a push
// may reallocate the vector and leave the reference dangling. Copy the matrix to keep it.
const CMatrix& FakeRenderer::MatGet() { return m_matrices.back(); }
const CMatrix& FakeRenderer::MatGetInv() {
  // The return type is a reference, so the result needs storage that outlives the call. There is
  // one copy per thread, shared by all instances, and the next call on that thread overwrites it.
  static thread_local CMatrix inverse;
  inverse = m_matrices.back().inverse();
  return inverse;
}
void FakeRenderer::MatSet(const CMatrix& m) {
  Record("MatSet");
  m_matrices.back() = m;
}
void FakeRenderer::MatIdentity() {
  Record("MatIdentity");
  m_matrices.back() = CMatrix();
}
// Translation, rotation and scaling are recorded only. The top matrix does not change, so tests
// check these through the call list and not through MatGet.
void FakeRenderer::MatTranslate(float x, float y, float z) { Record("MatTranslate", x, y, z); }
void FakeRenderer::MatRotate(float x, float y, float z, float angle) { Record("MatRotate", x, y, z, angle); }
void FakeRenderer::MatScale(float x, float y, float z) { Record("MatScale", x, y, z); }
// Reads the three axes from elements 0 to 2, 4 to 6 and 8 to 10. Every fourth element is skipped,
// and elements 12 to 14 hold the origin that MatGetOrg returns.
void FakeRenderer::MatGetBasis(CVector& x, CVector& y, CVector& z) {
  const float* m = m_matrices.back().m;
  x = CVector(m[0], m[1], m[2]);
  y = CVector(m[4], m[5], m[6]);
  z = CVector(m[8], m[9], m[10]);
}
CVector FakeRenderer::MatGetOrgInv() { return m_matrices.back().inverse().TransformPoint(CVector()); }
CVector FakeRenderer::MatGetOrg() {
  const float* m = m_matrices.back().m;
  return CVector(m[12], m[13], m[14]);
}
// The projection is a single matrix apart from the stack. MatPushProj and MatPopProj only record,
// so neither saves nor restores it.
void FakeRenderer::MatSetProj(const CMatrix& m) {
  Record("MatSetProj");
  m_proj = m;
}
const CMatrix& FakeRenderer::MatGetProj() { return m_proj; }
void FakeRenderer::MatPushProj() { Record("MatPushProj"); }
void FakeRenderer::MatPopProj() { Record("MatPopProj"); }
// Projection is a pass-through in both directions: the matrices and the viewport play no part, and
// unprojected points get a z of 0. Expected values in tests are therefore simply the inputs.
CVector FakeRenderer::Unproject(const CVector2& screen) { return CVector(screen.x, screen.y, 0.0f); }
CVector FakeRenderer::Project(const CVector& point) { return point; }
void FakeRenderer::TgEnableSetLinearSt(int stage, float scaleS, float scaleT, float originX, float originY, float angle,
                                       bool inCameraSpace, float unused0, float unused1, float unused2,
                                       float unused3) {
  Record("TgEnableSetLinearSt", stage, scaleS, scaleT, originX, originY, angle, inCameraSpace, unused0, unused1,
         unused2, unused3);
}
void FakeRenderer::TgEnableSetMatrixSt(int stage, const CMatrix&, bool inCameraSpace) {
  Record("TgEnableSetMatrixSt", stage, inCameraSpace);
}
void FakeRenderer::TgEnableSetMatrixStr(int stage, const CMatrix&, bool inCameraSpace) {
  Record("TgEnableSetMatrixStr", stage, inCameraSpace);
}
void FakeRenderer::TgSetTransformMode(int stage, rend::TgMode mode) { Record("TgSetTransformMode", stage, mode); }
void FakeRenderer::TgSetTcSource(int stage, rend::TcSource source, int index) {
  Record("TgSetTcSource", stage, source, index);
}
void FakeRenderer::TgDisable(int stage) { Record("TgDisable", stage); }

// ---- Frame and device state ----

int FakeRenderer::RenderToTexStart(const rend::TexHandle& texture, bool clear) {
  Record("RenderToTexStart", texture, clear);
  return 1;
}
void FakeRenderer::RenderToTexFinish() { Record("RenderToTexFinish"); }
int FakeRenderer::CanRender() { return m_canRender; }
int FakeRenderer::SetActiveState(int active) {
  Record("SetActiveState", active);
  return 1;
}
int FakeRenderer::BeginScene() {
  Record("BeginScene");
  // A forced failure comes after the recording, so Count("BeginScene") counts attempts and not
  // opened scenes. The scene flag keeps its earlier value.
  if (m_failBeginScene) return 0;
  m_inScene = 1;
  return 1;
}
int FakeRenderer::EndScene() {
  Record("EndScene");
  m_inScene = 0;
  return 1;
}
int FakeRenderer::InScene() { return m_inScene; }
int FakeRenderer::PresentScene() {
  Record("PresentScene");
  return 1;
}
void FakeRenderer::ClearViewport(rend::ClearFlags flags, unsigned int color) { Record("ClearViewport", flags, color); }
rend::Viewport FakeRenderer::GetViewport() { return m_viewport; }
int FakeRenderer::SetViewport(const rend::Viewport& viewport) {
  Record("SetViewport", viewport.X, viewport.Y, viewport.Width, viewport.Height);
  // Replaces the whole viewport, offset included, and so also changes the scale used by RelToAbs
  // and AbsToRel.
  m_viewport = viewport;
  return 1;
}
void FakeRenderer::RegisterBeforeRstCallback(rend::ResetFunc callback) {
  Record("RegisterBeforeRstCallback");
  m_beforeReset.push_back(callback);
}
void FakeRenderer::RegisterAfterRstCallback(rend::ResetFunc callback) {
  Record("RegisterAfterRstCallback");
  m_afterReset.push_back(callback);
}
// Callbacks run in the order they were registered, and one registered twice runs twice. Textures
// and buffers are left alone here, so only the callbacks can release them. A callback must not
// register another in the list being walked, as growing the vector would invalidate the loop.
void FakeRenderer::SimulateReset() {
  for (rend::ResetFunc callback : m_beforeReset) callback();
  for (rend::ResetFunc callback : m_afterReset) callback();
}
void FakeRenderer::SetGamma(float gamma, float brightness, float contrast) {
  Record("SetGamma", gamma, brightness, contrast);
}
bool FakeRenderer::IsStencilingPossible() { return true; }
void FakeRenderer::SetAlphaTest(int reference) { Record("SetAlphaTest", reference); }
void FakeRenderer::SetStageState(int stage, rend::BlendMode channel, rend::TextureState op) {
  Record("SetStageState", stage, channel, op);
}
float FakeRenderer::GetMaxPointSize() { return 64.0f; }
float FakeRenderer::GetMaxNPatchTessellationLevel() { return m_maxNPatchLevel; }

// ---- Textures ----

rend::TexHandle FakeRenderer::NewTexture(Texture texture) {
  // Handles count up from 0 and are not reused, so a handle to an erased texture stays unknown
  // instead of reaching a newer one. The entry starts with one reference, which belongs to the
  // caller.
  const rend::TexHandle handle = m_nextTexture++;
  m_textures[handle] = std::move(texture);
  return handle;
}

rend::TexHandle FakeRenderer::AddTexture(const CStr& name, unsigned int flags) {
  Record("AddTexture", name, flags);
  // Matches the exact name given to FailTexture. The failed attempt is still in the call list.
  if (m_failingTextures.count(name.c_str())) return rend::INVALID_HANDLE;
  Texture texture;
  texture.name = name.c_str();
  texture.width = m_defaultWidth;
  texture.height = m_defaultHeight;
  // Names are not looked up first, so adding the same name twice gives two handles with separate
  // reference counts.
  return NewTexture(std::move(texture));
}

rend::TexHandle FakeRenderer::AddDynamicTexture(int width, int height, unsigned int flags) {
  Record("AddDynamicTexture", width, height, flags);
  Texture texture;
  texture.width = width;
  texture.height = height;
  texture.dynamic = true;
  return NewTexture(std::move(texture));
}

int FakeRenderer::SetTexture(int stage, const rend::TexHandle& texture, double time) {
  Record("SetTexture", stage, texture, time);
  // The limit matches the size of m_bound; a stage outside it is recorded and then refused.
  if (stage < 0 || stage >= 8) return 0;
  // An unknown handle clears the stage to -1, which is how a caller unbinds a texture. The call
  // still returns 1.
  m_bound[stage] = Find(texture) ? texture : -1;
  return 1;
}

int FakeRenderer::ReferenceTexture(const rend::TexHandle& texture) {
  Record("ReferenceTexture", texture);
  Texture* t = Find(texture);
  if (!t) return 0;
  return ++t->refs;
}

int FakeRenderer::ReleaseTexture(rend::TexHandle& texture) {
  Record("ReleaseTexture", texture);
  Texture* t = Find(texture);
  // The caller's handle is cleared even when other references remain, so the lookup and this copy
  // must come before that. The erase below needs the copy.
  const rend::TexHandle handle = texture;
  texture = rend::INVALID_HANDLE;
  if (!t) return 0;
  // Returns the references left. The texture goes only when the last one is released, and t must
  // not be used after the erase. With two references, the first release returns 1 and the second
  // returns 0.
  if (--t->refs > 0) return t->refs;
  m_textures.erase(handle);
  return 0;
}

void FakeRenderer::SetTextureParameter(const rend::TexHandle& texture, rend::TexParam param, unsigned int value) {
  Record("SetTextureParameter", texture, param, value);
  if (Texture* t = Find(texture)) t->params[param] = value;
}

int FakeRenderer::GetTextureName(const rend::TexHandle& texture, CStr& name) {
  const Texture* t = Find(texture);
  if (!t) return 0;
  name = t->name.c_str();
  return 1;
}

int FakeRenderer::UploadTexImage(const rend::TexHandle& texture, unsigned int width, unsigned int height,
                                 unsigned char* pixels, rend::TexDynFormat format, int level) {
  Record("UploadTexImage", texture, width, height, format, level);
  Texture* t = Find(texture);
  if (!t || !pixels) return 0;
  // The size comes from the arguments and not from the texture: 4 by 2 is 32 bytes in ARGB and 8
  // in any other format. The pixels array must hold at least that many. The level is only
  // recorded, so an upload to any level replaces the stored bytes.
  const size_t bytes = static_cast<size_t>(width) * height * (format == rend::TDF_ARGB ? 4 : 1);
  t->pixels.assign(pixels, pixels + bytes);
  return 1;
}

void* FakeRenderer::LockTexture(const rend::TexHandle& texture, rend::TexDynFormat format, int& pitch, int level) {
  Record("LockTexture", texture, format, level);
  Texture* t = Find(texture);
  if (!t) return nullptr;
  // Uses four bytes per texel whatever the format. A 64 by 64 texture has a pitch of 256 and 16384
  // bytes.
  pitch = t->width * 4;
  // Existing bytes are kept and added ones are zero. The returned pointer lasts until the storage
  // is resized, replaced by an upload or erased.
  t->pixels.resize(static_cast<size_t>(t->width) * t->height * 4);
  return t->pixels.data();
}

void FakeRenderer::UnlockTexture(const rend::TexHandle& texture) { Record("UnlockTexture", texture); }

// Both download forms return 0 and leave the pixel array untouched, so callers take their failure
// path.
int FakeRenderer::DownloadTexImageRgba8888(unsigned int*, const rend::TexHandle& texture) {
  Record("DownloadTexImageRgba8888", texture);
  return 0;
}

int FakeRenderer::DownloadTexImageRgba8888(unsigned int*, const rend::TexHandle& texture, int width, int height) {
  Record("DownloadTexImageRgba8888", texture, width, height);
  return 0;
}

// An unknown handle yields 0 by 0, so the outputs are set in either case.
void FakeRenderer::GetDims(const rend::TexHandle& texture, int& width, int& height) {
  const Texture* t = Find(texture);
  width = t ? t->width : 0;
  height = t ? t->height : 0;
}

void FakeRenderer::GetTrueDims(const rend::TexHandle& texture, int& width, int& height) { GetDims(texture, width, height); }

void FakeRenderer::TexCopy(const rend::TexHandle& destination, const rend::TexHandle& source) {
  Record("TexCopy", destination, source);
}

// ---- Buffers: plain memory; streaming locks wrap like the real ring ----

FakeRenderer::Buffer* FakeRenderer::FindBuffer(std::map<int32_t, Buffer>& buffers, int32_t handle) {
  auto it = buffers.find(handle);
  return it == buffers.end() ? nullptr : &it->second;
}

// Start and count are in elements, and the stride turns them into bytes. A range that is negative
// or runs past the end gives null instead of a pointer outside the storage.
void* FakeRenderer::LockBuffer(std::map<int32_t, Buffer>& buffers, int32_t handle, int start, int count) {
  Buffer* b = FindBuffer(buffers, handle);
  if (!b || start < 0 || count < 0 || start + count > b->count) return nullptr;
  return b->data.data() + static_cast<size_t>(start) * b->stride;
}

// Hands out consecutive ranges and restarts at 0 when a request would reach or pass the end. In a
// buffer of 10, three locks of 4 start at 0, 4 and 0; the third would move the cursor to 12, so it
// becomes 4. On failure start and restarted are not written.
void* FakeRenderer::LockStreaming(std::map<int32_t, Buffer>& buffers, int32_t handle, int count, int& start,
                                  int* restarted) {
  Buffer* b = FindBuffer(buffers, handle);
  if (!b || count <= 0 || count > b->count) return nullptr;
  start = b->cursor;
  b->cursor += count;
  if (b->cursor >= b->count) {
    b->cursor = count;
    start = 0;
  }
  // Set for every range that begins at 0, so the first lock of a new buffer reports a restart too.
  if (restarted) *restarted = start == 0 ? 1 : 0;
  return b->data.data() + static_cast<size_t>(start) * b->stride;
}

rend::IbHandle FakeRenderer::AddIb(int count, bool dynamic) {
  Record("AddIb", count, dynamic);
  if (count <= 0) return rend::INVALID_HANDLE;
  Buffer buffer;
  // Indices are 16-bit, so each takes two bytes.
  buffer.stride = 2;
  buffer.count = count;
  buffer.data.assign(static_cast<size_t>(count) * 2, 0);
  // Index and vertex buffers draw from the same counter. A handle of one kind is therefore not
  // found in the other map, and mixing them up gives null instead of the wrong memory.
  const int32_t handle = m_nextBuffer++;
  m_ibs[handle] = std::move(buffer);
  return handle;
}

void FakeRenderer::SetIndices(const rend::IbHandle& ib, int baseVertexIndex) { Record("SetIndices", ib, baseVertexIndex); }

// With a count of 0 the lock runs from start to the end: in a buffer of 100, start 40 takes 60. A
// start past the end makes that count negative, which LockBuffer refuses.
void* FakeRenderer::LockIb(const rend::IbHandle& ib, int start, int count, unsigned int flags) {
  Record("LockIb", ib, start, count, flags);
  const Buffer* b = FindBuffer(m_ibs, ib);
  // A count of 0 locks the whole buffer.
  return LockBuffer(m_ibs, ib, start, count == 0 && b ? b->count - start : count);
}

void* FakeRenderer::LockIbStreaming(const rend::IbHandle& ib, int count, int& start, int* restarted) {
  Record("LockIbStreaming", ib, count);
  return LockStreaming(m_ibs, ib, count, start, restarted);
}

void FakeRenderer::UnlockIb(const rend::IbHandle& ib) { Record("UnlockIb", ib); }

int FakeRenderer::ReleaseIb(rend::IbHandle& ib) {
  Record("ReleaseIb", ib);
  Buffer* b = FindBuffer(m_ibs, ib);
  const int32_t handle = ib;
  ib = rend::INVALID_HANDLE;
  if (!b) return 0;
  if (--b->refs > 0) return b->refs;
  m_ibs.erase(handle);
  return 0;
}

int FakeRenderer::ReferenceIb(const rend::IbHandle& ib) {
  Buffer* b = FindBuffer(m_ibs, ib);
  // Unlike ReferenceTexture, this leaves no entry in the call list; ReferenceVb does the same.
  return b ? ++b->refs : 0;
}

rend::VbHandle FakeRenderer::AddVb(rend::VertexType type, int count, unsigned int flags) {
  Record("AddVb", type, count, flags);
  const int stride = StrideOf(type);
  // A zero stride means the vertex type is out of range. Both refusals return before a handle is
  // used up.
  if (count <= 0 || stride == 0) return rend::INVALID_HANDLE;
  Buffer buffer;
  buffer.stride = stride;
  buffer.count = count;
  buffer.data.assign(static_cast<size_t>(count) * stride, 0);
  const int32_t handle = m_nextBuffer++;
  m_vbs[handle] = std::move(buffer);
  return handle;
}

void FakeRenderer::SetToStream0(const rend::VbHandle& vb) {
  Record("SetToStream0", vb);
  m_stream0 = vb;
}

void FakeRenderer::SetToStream(int stream, const rend::VbHandle& vb) {
  Record("SetToStream", stream, vb);
  // Only stream 0 is remembered for Stream0; other streams appear in the call list alone.
  if (stream == 0) m_stream0 = vb;
}

void* FakeRenderer::LockVb(const rend::VbHandle& vb, int start, int count, unsigned int flags) {
  Record("LockVb", vb, start, count, flags);
  const Buffer* b = FindBuffer(m_vbs, vb);
  // The zero count is resolved here and not left to LockBuffer, because UnlockVb needs the real
  // number of vertices.
  const int locked = count == 0 && b ? b->count - start : count;
  void* data = LockBuffer(m_vbs, vb, start, locked);
  // Keeps one range per buffer for UnlockVb to copy. A second lock before the unlock replaces it,
  // and a failed lock leaves it as it was.
  if (data) m_lockedVbs[vb] = {start, locked};
  return data;
}

void* FakeRenderer::LockVbStreaming(const rend::VbHandle& vb, int count, int& start, int* restarted) {
  Record("LockVbStreaming", vb, count);
  void* data = LockStreaming(m_vbs, vb, count, start, restarted);
  if (data) m_lockedVbs[vb] = {start, count};
  return data;
}

// Saves the locked range as a VbWrite. The copy is made now because the caller fills the memory
// after the lock returns, and it must be a copy because a later streaming lock may overwrite the
// same bytes.
void FakeRenderer::UnlockVb(const rend::VbHandle& vb) {
  Record("UnlockVb", vb);
  auto locked = m_lockedVbs.find(vb);
  const Buffer* b = FindBuffer(m_vbs, vb);
  // Covers an unlock without a successful lock, and a buffer whose last reference was released
  // while locked. Both are recorded but add no VbWrite.
  if (locked == m_lockedVbs.end() || !b) return;
  VbWrite write;
  write.vb = vb;
  write.start = locked->second.first;
  write.count = locked->second.second;
  // With a stride of 24, a start of 4 and a count of 6, this copies 144 bytes from offset 96.
  const uint8_t* begin = b->data.data() + static_cast<size_t>(write.start) * b->stride;
  write.bytes.assign(begin, begin + static_cast<size_t>(write.count) * b->stride);
  m_vbWrites.push_back(std::move(write));
  m_lockedVbs.erase(locked);
}

int FakeRenderer::ReferenceVb(const rend::VbHandle& vb) {
  Buffer* b = FindBuffer(m_vbs, vb);
  return b ? ++b->refs : 0;
}

int FakeRenderer::ReleaseVb(rend::VbHandle& vb) {
  Record("ReleaseVb", vb);
  Buffer* b = FindBuffer(m_vbs, vb);
  // Follows the same order as ReleaseTexture: look up, save the handle, clear the caller's copy,
  // then drop the reference.
  const int32_t handle = vb;
  vb = rend::INVALID_HANDLE;
  if (!b) return 0;
  if (--b->refs > 0) return b->refs;
  m_vbs.erase(handle);
  return 0;
}

// ---- Drawing ----

int FakeRenderer::DrawIndexedPrimitive(rend::PrimType type, unsigned int minIndex, unsigned int vertexCount,
                                       unsigned int startIndex, unsigned int primitiveCount) {
  Record("DrawIndexedPrimitive", type, minIndex, vertexCount, startIndex, primitiveCount);
  // Adds primitives of any type to the total that StatsGetPolycount returns. It grows over all
  // draws until StatsNewFrame sets it back to 0.
  m_polys += static_cast<int>(primitiveCount);
  return 1;
}

int FakeRenderer::DrawPrimitive(rend::PrimType type, unsigned int startVertex, unsigned int primitiveCount) {
  Record("DrawPrimitive", type, startVertex, primitiveCount);
  m_polys += static_cast<int>(primitiveCount);
  return 1;
}

int FakeRenderer::GetMaxLights() { return m_maxLights; }
void FakeRenderer::LightEnable(int index, int enable) { Record("LightEnable", index, enable); }
void FakeRenderer::LightSet(int index, const rend::LightSource& light) {
  Record("LightSet", index);
  // Stores a light under any index without comparing it with GetMaxLights; setting the same slot
  // again replaces it. LightEnable does not affect what Light returns.
  m_lights[index] = light;
}
const rend::LightSource* FakeRenderer::Light(int index) const {
  auto found = m_lights.find(index);
  return found == m_lights.end() ? nullptr : &found->second;
}
void FakeRenderer::MaterialSet(const rend::Material& material) {
  Record("MaterialSet", material.diffuse.r, material.diffuse.g, material.diffuse.b, material.diffuse.a);
}

void FakeRenderer::RelToAbs(float& x, float& y) {
  // Scales from the virtual screen to the viewport size. With a viewport 2048 wide, x = 100
  // becomes 200. The viewport offset is not added.
  x = x * static_cast<float>(m_viewport.Width) / 1024.0f;
  y = y * static_cast<float>(m_viewport.Height) / 768.0f;
}

void FakeRenderer::AbsToRel(float& x, float& y) {
  // A zero width or height would divide by zero, so that coordinate is left unchanged.
  if (m_viewport.Width) x = x * 1024.0f / static_cast<float>(m_viewport.Width);
  if (m_viewport.Height) y = y * 768.0f / static_cast<float>(m_viewport.Height);
}

// ---- Back buffer, texts, statistics ----

rend::TexHandle FakeRenderer::AddTextureFromBackBuffer(int width, int height) {
  Record("AddTextureFromBackBuffer", width, height);
  // Creates a dynamic texture with no pixels yet. It goes through the public method, so the call
  // list gets an AddDynamicTexture entry after this one.
  return AddDynamicTexture(width, height, 0);
}

void FakeRenderer::ScreenShot(const char* fileName, int width, int height) {
  Record("ScreenShot", fileName, width, height);
}

int FakeRenderer::SaveTextureToTgaFile(rend::TexHandle texture, const char* fileName) {
  Record("SaveTextureToTgaFile", texture, fileName);
  // Writes no file; success only means that the handle refers to a live texture.
  return Find(texture) ? 1 : 0;
}

// The text and the number agree on 32, and bits may be null. The pointer refers to a member array,
// so it is valid only as long as this object and must not be freed.
char* FakeRenderer::GetCurBppStr(int* bits) {
  if (bits) *bits = 32;
  return m_text;
}

char* FakeRenderer::GetLastErrorStr() { return m_text; }

void FakeRenderer::StatsNewFrame() {
  Record("StatsNewFrame");
  m_polys = 0;
}

int FakeRenderer::StatsGetPolycount() { return m_polys; }

int FakeRenderer::OptimizeGeometryToSingleStrip(rend::VertexType type, void*, int vertexCount, unsigned short*,
                                                int triangleCount, int, void** outVertices, int* outVertexCount,
                                                int** outRemap, unsigned short** outIndices, int* outIndexCount) {
  Record("OptimizeGeometryToSingleStrip", type, vertexCount, triangleCount);
  // Returns 0 with all results emptied, so a caller is not left with uninitialised pointers or
  // counts. Each output may be null if the caller does not want it.
  if (outVertices) *outVertices = nullptr;
  if (outVertexCount) *outVertexCount = 0;
  if (outRemap) *outRemap = nullptr;
  if (outIndices) *outIndices = nullptr;
  if (outIndexCount) *outIndexCount = 0;
  return 0;
}
