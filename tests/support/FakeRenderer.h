#pragma once
// FakeRenderer: an IRenderer for tests that draws nothing and remembers everything. Each call
// is recorded with its name and its arguments as text ("SetTexture" "0,5,-1"); textures,
// vertex and index buffers are plain memory, so a test can read back the vertices a drawing
// operation wrote and the indices it filled; a lock of count 0 takes the whole buffer, as the
// renderer's does. MaterialSet records the diffuse colour. The viewport (default 1024 by 768) and the
// sizes of textures are settable; RelToAbs and AbsToRel scale by the viewport against the
// virtual 1024 by 768 screen.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/IRenderer.h"

class FakeRenderer final : public IRenderer {
 public:
  struct Call {
    std::string name;
    std::string args;
  };
  struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    int refs = 1;
    bool dynamic = false;
    std::vector<uint8_t> pixels;  // the last upload
    std::map<int, unsigned int> params;
  };
  struct Buffer {
    int stride = 0;
    int count = 0;
    int cursor = 0;
    int refs = 1;
    std::vector<uint8_t> data;
  };
  // One unlock of a vertex buffer: the bytes of the locked range.
  struct VbWrite {
    rend::VbHandle vb = -1;
    int start = 0;
    int count = 0;
    std::vector<uint8_t> bytes;
  };

  // Tests own it (usually on the stack); DecRef never destroys it.
  FakeRenderer();
  ~FakeRenderer() = default;
  FakeRenderer(const FakeRenderer&) = delete;
  FakeRenderer& operator=(const FakeRenderer&) = delete;

  // ---- What the test reads ----
  const std::vector<Call>& Calls() const { return m_calls; }
  // The calls with this name, in order.
  std::vector<Call> CallsNamed(const std::string& name) const;
  int Count(const std::string& name) const;
  // The names of every call, in order, optionally only those in the filter.
  std::vector<std::string> Names(const std::set<std::string>& filter = {}) const;
  void ClearCalls() { m_calls.clear(); }
  // Runs the registered reset callbacks as a device reset does: the before-reset ones, then
  // the after-reset ones.
  void SimulateReset();
  // Whether calls are recorded (on at first). A fuzz program that never reads them turns it
  // off, as formatting every call's arguments costs more than much of what it tests; so does a
  // benchmark that times its caller alone.
  void RecordCalls(bool on) { m_recording = on; }
  // Pushes minus pops of a render-state stack ("Blend", "ZbState", "Cull", ...).
  int StackDepth(const std::string& state) const;
  const std::map<rend::TexHandle, Texture>& Textures() const { return m_textures; }
  const Texture* FindTexture(rend::TexHandle texture) const;
  const Buffer* FindVb(rend::VbHandle vb) const;
  const Buffer* FindIb(rend::IbHandle ib) const;
  const std::vector<VbWrite>& VbWrites() const { return m_vbWrites; }
  void ClearVbWrites() { m_vbWrites.clear(); }
  rend::TexHandle BoundTexture(int stage) const { return stage >= 0 && stage < 8 ? m_bound[stage] : -1; }
  rend::VbHandle Stream0() const { return m_stream0; }
  // The last light set in the slot; null when none was.
  const rend::LightSource* Light(int index) const;
  int LiveTextureCount() const { return static_cast<int>(m_textures.size()); }

  // ---- What the test sets ----
  void SetViewportSize(uint32_t width, uint32_t height);
  // Size given to every texture added from now on (default 64 by 64).
  void SetDefaultTextureSize(int width, int height);
  void SetTextureSize(rend::TexHandle texture, int width, int height);
  // AddTexture of this name fails (returns -1).
  void FailTexture(const std::string& name) { m_failingTextures.insert(name); }
  void SetCanRender(int value) { m_canRender = value; }
  // The next count display-mode switches fail (and leave the viewport as it was).
  void FailSwitches(int count) { m_failSwitches = count; }
  // BeginScene fails while set.
  void FailBeginScene(bool fail) { m_failBeginScene = fail; }
  // What GetMaxNPatchTessellationLevel answers (default 1).
  void SetMaxNPatchLevel(float level) { m_maxNPatchLevel = level; }
  // What GetMaxLights answers (default 8).
  void SetMaxLights(int count) { m_maxLights = count; }

  // ---- IRenderer ----
  void DecRef() override;
  void IncRef() override;
  void* QueryIface(const char* name) override;
  int Reset() override;
  int Create(rend::LogFunc log, Kernel* kernel) override;
  int CreateDevice() override;
  int SwitchDisplayModes(rend::WindowHandle window, int width, int height, int fullScreen) override;

#define FAKE_STATE_QUARTET(Name, Type)               \
  void Push##Name(Type value) override;              \
  void Push##Name() override;                        \
  void Pop##Name() override;                         \
  void Set##Name(Type value, bool differs) override;
  REND_STATE_LIST(FAKE_STATE_QUARTET)
#undef FAKE_STATE_QUARTET

  void MatPush(const CMatrix& m) override;
  void MatPush() override;
  void MatPop(bool actuate) override;
  void MatActuate() override;
  void MatMul(const CMatrix& m) override;
  void MatMulR(const CMatrix& m) override;
  const CMatrix& MatGet() override;
  const CMatrix& MatGetInv() override;
  void MatSet(const CMatrix& m) override;
  void MatIdentity() override;
  void MatTranslate(float x, float y, float z) override;
  void MatRotate(float x, float y, float z, float angle) override;
  void MatScale(float x, float y, float z) override;
  void MatGetBasis(CVector& x, CVector& y, CVector& z) override;
  CVector MatGetOrgInv() override;
  CVector MatGetOrg() override;
  void MatSetProj(const CMatrix& m) override;
  const CMatrix& MatGetProj() override;
  void MatPushProj() override;
  void MatPopProj() override;
  CVector Unproject(const CVector2& screen) override;
  CVector Project(const CVector& point) override;
  void TgEnableSetLinearSt(int stage, float scaleS, float scaleT, float originX, float originY, float angle,
                           bool inCameraSpace, float unused0, float unused1, float unused2, float unused3) override;
  void TgEnableSetMatrixSt(int stage, const CMatrix& m, bool inCameraSpace) override;
  void TgEnableSetMatrixStr(int stage, const CMatrix& m, bool inCameraSpace) override;
  void TgSetTransformMode(int stage, rend::TgMode mode) override;
  void TgSetTcSource(int stage, rend::TcSource source, int index) override;
  void TgDisable(int stage) override;

  int RenderToTexStart(const rend::TexHandle& texture, bool clear) override;
  void RenderToTexFinish() override;
  int CanRender() override;
  int SetActiveState(int active) override;
  int BeginScene() override;
  int EndScene() override;
  int InScene() override;
  int PresentScene() override;
  void ClearViewport(rend::ClearFlags flags, unsigned int color) override;
  rend::Viewport GetViewport() override;
  int SetViewport(const rend::Viewport& viewport) override;
  void RegisterBeforeRstCallback(rend::ResetFunc callback) override;
  void RegisterAfterRstCallback(rend::ResetFunc callback) override;
  void SetGamma(float gamma, float brightness, float contrast) override;
  bool IsStencilingPossible() override;
  void SetAlphaTest(int reference) override;
  void SetStageState(int stage, rend::BlendMode channel, rend::TextureState op) override;
  float GetMaxPointSize() override;
  float GetMaxNPatchTessellationLevel() override;

  rend::TexHandle AddTexture(const CStr& name, unsigned int flags) override;
  rend::TexHandle AddDynamicTexture(int width, int height, unsigned int flags) override;
  int SetTexture(int stage, const rend::TexHandle& texture, double time) override;
  int ReferenceTexture(const rend::TexHandle& texture) override;
  int ReleaseTexture(rend::TexHandle& texture) override;
  void SetTextureParameter(const rend::TexHandle& texture, rend::TexParam param, unsigned int value) override;
  int GetTextureName(const rend::TexHandle& texture, CStr& name) override;
  int UploadTexImage(const rend::TexHandle& texture, unsigned int width, unsigned int height, unsigned char* pixels,
                     rend::TexDynFormat format, int level) override;
  void* LockTexture(const rend::TexHandle& texture, rend::TexDynFormat format, int& pitch, int level) override;
  void UnlockTexture(const rend::TexHandle& texture) override;
  int DownloadTexImageRgba8888(unsigned int* pixels, const rend::TexHandle& texture) override;
  int DownloadTexImageRgba8888(unsigned int* pixels, const rend::TexHandle& texture, int width, int height) override;
  void GetDims(const rend::TexHandle& texture, int& width, int& height) override;
  void GetTrueDims(const rend::TexHandle& texture, int& width, int& height) override;
  void TexCopy(const rend::TexHandle& destination, const rend::TexHandle& source) override;

  rend::IbHandle AddIb(int count, bool dynamic) override;
  void SetIndices(const rend::IbHandle& ib, int baseVertexIndex) override;
  void* LockIb(const rend::IbHandle& ib, int start, int count, unsigned int flags) override;
  void* LockIbStreaming(const rend::IbHandle& ib, int count, int& start, int* restarted) override;
  void UnlockIb(const rend::IbHandle& ib) override;
  int ReleaseIb(rend::IbHandle& ib) override;
  int ReferenceIb(const rend::IbHandle& ib) override;
  rend::VbHandle AddVb(rend::VertexType type, int count, unsigned int flags) override;
  void SetToStream0(const rend::VbHandle& vb) override;
  void SetToStream(int stream, const rend::VbHandle& vb) override;
  void* LockVb(const rend::VbHandle& vb, int start, int count, unsigned int flags) override;
  void* LockVbStreaming(const rend::VbHandle& vb, int count, int& start, int* restarted) override;
  void UnlockVb(const rend::VbHandle& vb) override;
  int ReferenceVb(const rend::VbHandle& vb) override;
  int ReleaseVb(rend::VbHandle& vb) override;

  int DrawIndexedPrimitive(rend::PrimType type, unsigned int minIndex, unsigned int vertexCount, unsigned int startIndex,
                           unsigned int primitiveCount) override;
  int DrawPrimitive(rend::PrimType type, unsigned int startVertex, unsigned int primitiveCount) override;
  int GetMaxLights() override;
  void LightEnable(int index, int enable) override;
  void LightSet(int index, const rend::LightSource& light) override;
  void MaterialSet(const rend::Material& material) override;
  void RelToAbs(float& x, float& y) override;
  void AbsToRel(float& x, float& y) override;

  rend::TexHandle AddTextureFromBackBuffer(int width, int height) override;
  void ScreenShot(const char* fileName, int width, int height) override;
  int SaveTextureToTgaFile(rend::TexHandle texture, const char* fileName) override;
  char* GetCurBppStr(int* bits) override;
  char* GetLastErrorStr() override;
  void StatsNewFrame() override;
  int StatsGetPolycount() override;
  int OptimizeGeometryToSingleStrip(rend::VertexType type, void* vertices, int vertexCount, unsigned short* indices,
                                    int triangleCount, int flags, void** outVertices, int* outVertexCount,
                                    int** outRemap, unsigned short** outIndices, int* outIndexCount) override;


 private:
  template <typename... Args>
  void Record(const char* name, const Args&... args);
  Texture* Find(rend::TexHandle texture);
  Buffer* FindBuffer(std::map<int32_t, Buffer>& buffers, int32_t handle);
  void* LockBuffer(std::map<int32_t, Buffer>& buffers, int32_t handle, int start, int count);
  void* LockStreaming(std::map<int32_t, Buffer>& buffers, int32_t handle, int count, int& start, int* restarted);
  rend::TexHandle NewTexture(Texture texture);

  std::vector<Call> m_calls;
  std::vector<rend::ResetFunc> m_beforeReset;
  std::vector<rend::ResetFunc> m_afterReset;
  bool m_recording = true;
  std::map<std::string, int> m_depths;
  rend::Viewport m_viewport;
  int m_defaultWidth = 64;
  int m_defaultHeight = 64;
  std::set<std::string> m_failingTextures;
  std::map<rend::TexHandle, Texture> m_textures;
  rend::TexHandle m_nextTexture = 0;
  std::map<int32_t, Buffer> m_vbs;
  std::map<int32_t, Buffer> m_ibs;
  int32_t m_nextBuffer = 0;
  std::map<int32_t, std::pair<int, int>> m_lockedVbs;  // handle -> start, count
  std::vector<VbWrite> m_vbWrites;
  rend::TexHandle m_bound[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  rend::VbHandle m_stream0 = -1;
  std::vector<CMatrix> m_matrices;
  CMatrix m_proj;
  int m_canRender = 1;
  int m_failSwitches = 0;
  bool m_failBeginScene = false;
  float m_maxNPatchLevel = 1.0f;
  int m_maxLights = 8;
  std::map<int, rend::LightSource> m_lights;
  int m_inScene = 0;
  int m_polys = 0;
  char m_text[32] = "32";
};
