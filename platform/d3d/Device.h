#pragma once
// The device: the operations the renderer calls to draw, on an OpenGL context of its own.
// It keeps Direct3D's conventions where the two differ: the screen origin at the top left,
// depth from 0 to 1, pixel centres on whole numbers, clockwise front faces, row-vector
// matrices, lights in world space, pre-transformed vertices in pixels, clears bounded by the
// viewport, and a device that can be lost and must then be reset (simulated, see
// TestControl.h).

#include <cstdint>
#include <memory>

#include "platform/d3d/BackBuffer.h"
#include "platform/d3d/TonePass.h"
#include "platform/d3d/D3dTypes.h"

namespace wnd {
class Window;
class GlContext;
}  // namespace wnd

namespace d3d {

class Buffer;
class FixedFunction;
class IndexBuffer;
class Lighting;
class PipelineState;
class Resource;
class Surface;
class Texture;
class VertexBuffer;

class Device {
 public:
  static constexpr uint32_t kStreams = 4;
  static constexpr uint32_t kStages = 2;
  static constexpr uint32_t kTextureTransforms = 2;

  // Made by Direct3D::CreateDevice; null with the reason in result.
  static Device* Create(const Caps& caps, const PresentParameters& params, Result& result);

  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  uint32_t AddRef() { return ++m_refs; }
  uint32_t Release();

  Result TestCooperativeLevel();
  Result Reset(const PresentParameters& params);
  Result GetDeviceCaps(Caps* caps) const;
  Result GetAdapterIdentifier(AdapterIdentifier* identifier) const;
  Result GetBackBufferDesc(SurfaceDesc* desc) const;
  Result GetDepthStencilDesc(SurfaceDesc* desc) const;
  // Top row first, 0xAARRGGBB, width x height of the back buffer.
  Result ReadBackBuffer(uint32_t* argb) const;

  Result BeginScene();
  Result EndScene();
  Result Present();
  Result Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil);
  Result SetViewport(const Viewport& viewport);
  Result GetViewport(Viewport* viewport) const;

  Result SetRenderState(uint32_t state, uint32_t value);
  Result SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  Result SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
  Result GetRenderState(uint32_t state, uint32_t* value) const;
  Result SetTexture(uint32_t stage, Texture* texture);
  Result SetTransform(uint32_t state, const Matrix& matrix);
  Result SetLight(uint32_t index, const Light& light);
  Result LightEnable(uint32_t index, int enable);
  Result SetMaterial(const Material& material);
  // Applied to the display only in full screen, as a windowed ramp would change the whole
  // desktop.
  // On the display's own ramp when full-screen and the display takes it; otherwise each
  // presented image is toned (TonePass).
  void SetGammaRamp(uint32_t swapChain, uint32_t flags, const GammaRamp& ramp);
  // The last ramp reached the display (false: the tone pass applies it, or none was set).
  bool IsGammaOnDisplay() const { return m_gammaOnDisplay; }
  // The tone pass applies a ramp other than the identity to each presented image.
  bool IsGammaToned() const { return m_tone.IsActive(); }
  // N-patches do not exist here: any level is accepted and nothing is tessellated.
  Result SetNPatchMode(float segments);

  Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer);
  Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** buffer);
  Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                       Texture** texture);
  Result SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
  Result SetIndices(IndexBuffer* buffer);
  Result SetFVF(uint32_t fvf);

  Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
  Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertexIndex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount);

  // Render target 0 and the depth-stencil surface (DeviceTargets.cpp). The device names the
  // surfaces it draws with without holding them; one that goes away is replaced by the back
  // buffer's colour, or by no depth buffer. A new render target resets the viewport to its
  // whole area. Only levels of render-target textures can be drawn into, and those are
  // 32-bit (BackBuffer::IsRenderTargetFormat).
  Result GetRenderTarget(uint32_t index, Surface** surface);
  Result SetRenderTarget(uint32_t index, Surface* surface);
  // ERR_NOTFOUND when drawing goes without a depth buffer.
  Result GetDepthStencilSurface(Surface** surface);
  // null draws without a depth buffer.
  Result SetDepthStencilSurface(Surface* surface);
  Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                   uint32_t multiSampleQuality, int discard, Surface** surface);

  // Resources report their creation and destruction here.
  void OnResourceCreated(const Resource& resource);
  void OnResourceDestroyed(const Resource& resource);

 private:
  enum class State { Ready, Lost, NotReset };

  Device(const Caps& caps, const PresentParameters& params);
  ~Device();

  Result Init();
  Result ApplyPresentParameters(const PresentParameters& params);
  void ResetDeviceState();
  bool CheckSimulatedLoss();
  bool FailSimulatedCreation();
  void ApplyTransforms();
  Result PrepareDraw(PrimitiveType type, bool indexed);
  // Binds the framebuffer that joins the render target with the depth buffer in use.
  void BindTarget();
  void BindTargetFramebuffer();
  // The depth buffer in use changed: its bits set the scale of depth biases.
  void DepthChanged();
  uint32_t TargetWidth() const;
  uint32_t TargetHeight() const;
  Format TargetDepthFormat() const;
  // After drawing into a texture level, its pixels are read back at its next lock.
  void MarkTargetRendered();
  void ForgetTarget(const Resource& resource);

  uint32_t m_refs = 1;
  State m_state = State::Ready;
  int32_t m_lostChecksLeft = 0;
  Caps m_caps;
  PresentParameters m_params;
  wnd::Window* m_ownWindow = nullptr;
  wnd::Window* m_window = nullptr;
  wnd::GlContext* m_context = nullptr;
  unsigned m_vertexArray = 0;
  BackBuffer m_backBuffer;
  TonePass m_tone;
  bool m_gammaOnDisplay = false;
  std::unique_ptr<FixedFunction> m_program;
  std::unique_ptr<PipelineState> m_pipeline;
  std::unique_ptr<Lighting> m_lighting;
  Viewport m_viewport;
  bool m_inScene = false;
  int32_t m_defaultPoolResources = 0;

  VertexBuffer* m_streams[kStreams] = {};
  uint32_t m_strides[kStreams] = {};
  uint32_t m_offsets[kStreams] = {};
  IndexBuffer* m_indices = nullptr;
  Texture* m_textures[kStages] = {};
  uint32_t m_fvf = 0;
  bool m_layoutDirty = true;

  enum class DepthBinding { BackBuffer, None, Own };
  // null: the back buffer's colour.
  Surface* m_renderTarget = nullptr;
  DepthBinding m_depthBinding = DepthBinding::BackBuffer;
  Surface* m_depthSurface = nullptr;
  unsigned m_targetFramebuffer = 0;

  Matrix m_world;
  Matrix m_view;
  Matrix m_projection;
  Matrix m_textureMatrices[kTextureTransforms];
  bool m_worldViewDirty = true;
  bool m_projectionDirty = true;
  bool m_textureMatricesDirty = true;
};

}  // namespace d3d
