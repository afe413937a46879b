#pragma once
// CDevice: the renderer object behind IRenderer. One per process, built by createIRenderer,
// destroyed by the DecRef that takes its count to 0. Its work is split by responsibility:
//   CDevice.cpp         life cycle, reference count, log
//   CDeviceCreate.cpp   device creation, formats, display modes, reset
//   CDeviceFrame.cpp    frame, viewport, drawing, lights, virtual screen
//   CDeviceInfo.cpp     capability report, capability queries, texts
//   CDeviceStates.cpp   render-state stacks, alpha test, gamma
//   CDeviceBuffers.cpp  vertex and index buffers
//   CDeviceTextures.cpp texture handles, binding, sampler settings, reset
//   CDeviceTexPixels.cpp texture uploads, locks, copies and read-backs
//   CDeviceTexFiles.cpp image files and animated texture files
//   CDeviceMatrices.cpp model-view and projection stacks, picking and projection
//   CDeviceStages.cpp   texture-stage operations, texture-coordinate generation
//   CDeviceTargets.cpp  render to texture, back-buffer copies, TGA pictures
//   CDeviceMeshes.cpp   strip optimisation through temporary meshes

#include <cstdint>
#include <memory>
#include <vector>

#include "brantor/BufferManager.h"
#include "brantor/DeviceStateCache.h"
#include "brantor/StateStack.h"
#include "core/IRenderer.h"
#include "platform/d3d/D3dTypes.h"

namespace d3d {
class Device;
class Direct3D;
class Surface;
class Texture;
}  // namespace d3d
namespace d3dx {
class Mesh;
}  // namespace d3dx

#define REND_STATE_QUARTET_OVERRIDE(Name, Type) \
  void Push##Name(Type value) override;          \
  void Push##Name() override;                    \
  void Pop##Name() override;                     \
  void Set##Name(Type value, bool differs) override;

class CDevice final : public IRenderer {
 public:
  explicit CDevice(Kernel* kernel);
  ~CDevice();
  CDevice(const CDevice&) = delete;
  CDevice& operator=(const CDevice&) = delete;

  // The device layer's objects, for the plug-in's test hooks; null before CreateDevice.
  d3d::Device* LayerDevice() const { return m_device; }

  void DecRef() override;
  void IncRef() override;
  void* QueryIface(const char* name) override;
  int Reset() override;
  int Create(rend::LogFunc log, Kernel* kernel) override;
  int CreateDevice() override;
  int SwitchDisplayModes(rend::WindowHandle window, int width, int height, int fullScreen) override;

  REND_STATE_LIST(REND_STATE_QUARTET_OVERRIDE)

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
                                    int triangleCount, int flags, void** outVertices, int* outVertexCount, int** outRemap,
                                    unsigned short** outIndices, int* outIndexCount) override;

  // The Direct3D layout code and the size of one vertex of a type; false for a value above 15.
  static bool GetVertexInfo(rend::VertexType type, uint32_t& fvf, uint32_t& stride);

 private:
  void Log(const CStr& line) const;
  rend::VideoConfig Config() const;

  bool FindSurfaceFormat(int bits);
  bool FindTextureFormat(d3d::Format adapterFormat, int bits);
  bool FindTexFormat(d3d::Format adapterFormat, const d3d::Format* table, const int* bits, int count, int wanted,
                     uint32_t usage, d3d::Format& found);
  bool FindDepthFormat(d3d::Format adapterFormat, int count, int bits, d3d::Format& found);
  bool FindDepthFormatAll(d3d::Format adapterFormat, int bits, d3d::Format& found);
  int SwitchDisplayModes0(rend::WindowHandle window, int width, int height, int fullScreen);
  int CreateLayerDevice();
  void LogAdapter();
  void LogCaps();
  void RefreshSurfaces(const rend::Viewport& viewport);
  void internalReset();
  void SetInternalRenderStates();
  void SetInternalStageStates();
  void rstStacks();
  void ActuateStates();
  void SetBlendStates(rend::BlendMode mode);
  void SetZbStates(rend::ZbState state);
  void SetRenderStateFloat(uint32_t state, float value);

  int32_t m_refCount = 0;
  Kernel* m_kernel;
  VertexBufferManager m_vbs;
  IndexBufferManager m_ibs;
  d3d::PresentParameters m_pp;
  d3d::Direct3D* m_d3d = nullptr;
  d3d::Device* m_device = nullptr;
  d3d::Caps m_caps;
  d3d::SurfaceDesc m_backBufferDesc;
  d3d::DisplayMode m_desktopMode;
  d3d::Format m_backBufferFormat = d3d::FMT_UNKNOWN;
  // Rgba, Rgba no compression, RgbA, RgbA no compression, render targets.
  d3d::Format m_texFormats[5] = {};
  d3d::Format m_depthFormat = d3d::FMT_UNKNOWN;
  d3d::Format m_rtDepthFormat = d3d::FMT_UNKNOWN;
  bool m_stencilPossible = false;
  d3d::GammaRamp m_gamma;
  // The line that the tone pass stands in for the display ramp is written once per device.
  bool m_toneLogged = false;
  rend::Viewport m_viewport;
  std::vector<rend::ResetFunc> m_beforeReset;
  std::vector<rend::ResetFunc> m_afterReset;
  DeviceStateCache m_cache;
  int32_t m_lightLimit = 0;
  int32_t m_inScene = 0;
  int32_t m_primitives = 0;
  int32_t m_lastResult = 0;
  rend::LogFunc m_log = nullptr;
  RenderStateStacks m_stacks;
  int32_t m_active = 0;
  // Set by the first reset attempt after a loss, cleared by the reset that succeeds.
  bool m_resetPending = false;

  // ---- Matrix stacks and texture stages (CDeviceMatrices.cpp, CDeviceStages.cpp), render to
  // texture and back-buffer copies (CDeviceTargets.cpp), meshes (CDeviceMeshes.cpp).

  // A mesh of the mesh table; the table lives only as long as one strip optimisation.
  struct CMesh {
    d3dx::Mesh* mesh = nullptr;  // null marks a free record
    int32_t refCount = 0;
    std::vector<uint8_t> vertices;
    int32_t vertexCount = 0;
    std::vector<uint16_t> indices;  // three per triangle
    int32_t triangleCount = 0;
    rend::VertexType type = rend::VT_PCT;
  };

  static constexpr int32_t kModelViewRoom = 65;
  static constexpr int32_t kProjectionRoom = 64;
  static constexpr int32_t kTextureStages = 2;
  // Render-texture depth surfaces by size class: sides 16 to 1023 in classes 0 to 5.
  static constexpr int32_t kRtDepthClasses = 6;

  void SendModelView();
  void SendProjection();
  void SetTextureMatrix(int stage, const CMatrix& m);
  void TgEnableSetMatrix(int stage, const CMatrix& m, bool inCameraSpace, rend::TgMode count);
  // A reset leaves the device with identity transforms; the stacks' tops go out again.
  void ResendTransforms();

  d3d::Texture* FrameTexture(rend::TexHandle handle);
  d3d::Surface* RtDepthSurface(int width, int height);
  void ReleaseRtDepthSurfaces();
  void ReleaseRtPass();

  rend::MeshHandle AddMesh(rend::VertexType type, const void* vertices, int vertexCount, const uint16_t* indices,
                           int triangleCount, const rend::SubmeshInfo* submeshes, int submeshCount, int* vertexRemap);
  int ReleaseMesh(rend::MeshHandle& mesh);
  void ReleaseAllMeshes();
  bool CheckMeshIndices(const uint16_t* indices, int triangleCount, int vertexCount);
  bool FillMesh(CMesh& record, uint32_t fvf, int* vertexRemap);

  CMatrix m_modelView[kModelViewRoom];
  CMatrix m_modelViewInverse;
  int32_t m_modelViewDepth = 0;
  bool m_modelViewInverseStale = true;
  // Set by a deferred pop: the device still holds the popped matrix.
  bool m_modelViewSendPending = true;
  CMatrix m_projection[kProjectionRoom];
  int32_t m_projectionDepth = 0;
  CMatrix m_textureMatrices[kTextureStages];

  d3d::Surface* m_rtLevel = nullptr;  // level 0 of the texture drawn into; null between passes
  d3d::Surface* m_rtSavedTarget = nullptr;
  d3d::Surface* m_rtSavedDepth = nullptr;
  d3d::Surface* m_rtPassDepth = nullptr;
  d3d::Surface* m_rtDepthCache[kRtDepthClasses] = {};
  bool m_rtKeepDepth = false;
  rend::Viewport m_rtSavedViewport;

  std::vector<CMesh> m_meshes;

  // ---- Texture manager: handles and reset (CDeviceTextures.cpp), pixels (CDeviceTexPixels.cpp),
  // image and animated texture files (CDeviceTexFiles.cpp).
 public:
  // A loaded texture, shared by name between every texture record whose frames show it. Its
  // count is one per frame entry plus one per reference of each entry's texture.
  struct CTexMap {
    uint32_t usage = 0;
    d3d::Pool pool = d3d::POOL_MANAGED;
    d3d::Texture* texture = nullptr;  // null after a restore that failed
    d3d::SurfaceDesc desc;            // of level 0
    uint32_t imageWidth = 0;          // as the file stores it; a dynamic texture's own size
    uint32_t imageHeight = 0;
    CStr name;
    int32_t refCount = 0;
    int32_t lockedLevel = -1;  // the level LockTexture holds, -1 for none
  };

  // One record per texture handle. No frames marks a free record; records are never removed,
  // so handles stay stable and a freed one is reused.
  struct CTexture {
    // Raises the texture's count and, once per frame entry, the count of its map.
    void addRef();

    uint32_t addressU = d3d::TADDRESS_WRAP;
    uint32_t addressV = d3d::TADDRESS_WRAP;
    uint32_t addressW = d3d::TADDRESS_WRAP;
    uint32_t magFilter = d3d::TEXF_LINEAR;
    uint32_t minFilter = d3d::TEXF_LINEAR;
    uint32_t mipFilter = d3d::TEXF_NONE;
    uint32_t borderColor = 0;
    int32_t maxAnisotropy = 1;
    float mipLodBias = 0.0f;  // 0.0: the configured default applies
    int32_t maxMipLevel = 0;
    int32_t refCount = 0;
    int32_t fps = 0;       // 0: the caller's time argument picks the frame
    int32_t loopMode = 0;  // 0 once, 1 loop, 2 forward and back
    double startTime = 0.0;  // engine milliseconds of the first clocked binding; 0.0 not started
    CStr name;
    std::vector<CTexMap*> frames;
  };

 private:
  CTexture* FindTexture(rend::TexHandle handle);
  // The first free record, or a new one appended.
  int32_t FreeTextureRecord();
  void SetTextureDefaults(CTexture& texture, const CStr& name, bool mipmapped, float mipLodBias);
  void ReleaseTexMap(CTexMap* map);
  void DestroyTexture(CTexture& texture);
  void ReleaseAllTextures();
  d3d::Format TexFormatChoice(unsigned int flags) const;
  CTexMap* addTexMap(const CStr& name, unsigned int flags);
  CTexMap* AddMap(d3d::Texture* texture, uint32_t usage, d3d::Pool pool, const CStr& name);
  rend::TexHandle readShader(const CStr& name, unsigned int flags);
  int loadTexMaps(CTexture& texture, const CStr& pattern);
  bool ReadTexFile(const CStr& name, std::vector<uint8_t>& bytes, uint32_t limit);
  bool TexFileOpens(const CStr& name);
  uint32_t AnimationClock() const;
  void rstTexPrepareFor();
  void rstTexRestoreAfter();

  std::vector<std::unique_ptr<CTexMap>> m_texMaps;
  std::vector<CTexture> m_textures;
};
