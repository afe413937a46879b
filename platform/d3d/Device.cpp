/*
 * Carries out Direct3D-style device calls on an OpenGL context. Setters either pass their value
 * straight to the pipeline, lighting or OpenGL, or store it and raise a dirty flag; a draw call
 * then checks its arguments and lets PrepareDraw send what is still pending before it issues the
 * OpenGL draw. Clear and Present change OpenGL state behind the pipeline's back and write the
 * stored render states again afterwards. Resources are bound by plain pointer, so each one reports
 * its end to the device, which drops those pointers. A simulated loss moves the device from Ready
 * to Lost to NotReset, and a successful Reset brings it back.
 */
#include "platform/d3d/Device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d/Buffers.h"
#include "platform/d3d/FixedFunction.h"
#include "platform/d3d/GlCommon.h"
#include "platform/d3d/Lighting.h"
#include "platform/d3d/PipelineState.h"
#include "platform/d3d/Texture.h"
#include "platform/d3d/VertexLayout.h"
#include "platform/window/Window.h"

namespace d3d {

namespace {

// Elements are stored row by row, so m[r * 4 + c] is row r, column c. With row vectors the product
// a * b applies a first and b second.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix c;
  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 4; ++k) {
      float sum = 0.0f;
      for (int i = 0; i < 4; ++i) sum += a.m[r * 4 + i] * b.m[i * 4 + k];
      c.m[r * 4 + k] = sum;
    }
  }
  return c;
}

// Normals go through the inverse transpose of the upper 3 x 3 part: its cofactors over the
// determinant. A singular matrix leaves the normals as they are.
void NormalMatrix(const Matrix& wv, float out[9]) {
  auto at = [&](int r, int c) { return wv.m[r * 4 + c]; };
  float cof[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Taking the next two rows and columns cyclically gives each cofactor its sign without a
      // separate factor. For r = 0, c = 1 the rows are 1, 2 and the columns 2, 0, so the result is
      // m12 * m20 - m10 * m22, already the negated minor.
      const int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
      cof[r * 3 + c] = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
    }
  }
  // Expansion along row 0, reusing the three cofactors just computed for it.
  const float det = at(0, 0) * cof[0] + at(0, 1) * cof[1] + at(0, 2) * cof[2];
  // Indices 0, 4 and 8 are the diagonal, so a zero determinant yields the identity. For a scale of
  // (2, 1, 1) the diagonal cofactors are 1, 2, 2 and the determinant 2, giving 0.5, 1, 1: normals
  // shrink along the stretched axis.
  for (int i = 0; i < 9; ++i) out[i] = det != 0.0f ? cof[i] / det : (i % 4 == 0 ? 1.0f : 0.0f);
}

// Unknown types would come out as triangles, but both draw calls reject them earlier, when
// ElementCount returns 0.
GLenum GlPrimitive(PrimitiveType type) {
  switch (type) {
    case PT_POINTLIST:
      return GL_POINTS;
    case PT_LINELIST:
      return GL_LINES;
    case PT_LINESTRIP:
      return GL_LINE_STRIP;
    case PT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

// Vertices (or indices) a number of primitives of a type takes; 0 for an unknown type.
uint64_t ElementCount(PrimitiveType type, uint32_t primitives) {
  // Widened to 64 bits before multiplying: 1431655766 triangles need 4294967298 vertices, which
  // would wrap to 2 in 32 bits and pass the capacity checks.
  const uint64_t n = primitives;
  switch (type) {
    case PT_POINTLIST:
      return n;
    case PT_LINELIST:
      return n * 2;
    case PT_LINESTRIP:
      return n + 1;
    case PT_TRIANGLELIST:
      return n * 3;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
      return n + 2;
    default:
      return 0;
  }
}

// Text too long for the field is cut, and the result is terminated in either case. A null string
// from OpenGL becomes an empty one.
void CopyText(char* out, size_t size, const GLubyte* text) {
  std::snprintf(out, size, "%s", text ? reinterpret_cast<const char*>(text) : "");
}

}  // namespace

// The caller receives the device with one reference, to be given back with Release. When Init
// fails, the same Release destroys the half-built device, so the destructor must cope with every
// point at which Init can stop.
Device* Device::Create(const Caps& caps, const PresentParameters& params, Result& result) {
  Device* device = new Device(caps, params);
  result = device->Init();
  if (!Failed(result)) return device;
  device->Release();
  return nullptr;
}

Device::Device(const Caps& caps, const PresentParameters& params) : m_caps(caps), m_params(params) {}

// OpenGL objects must go while their context still exists, so the members are emptied by hand here
// instead of being left to their own destructors, which run after this body. The context goes
// before the window it was created on. A window supplied by the caller is not deleted.
Device::~Device() {
  if (m_context) {
    // Lighting and pipeline were constructed on the program, so they are destroyed before it.
    m_lighting.reset();
    m_pipeline.reset();
    m_program.reset();
    m_backBuffer.Destroy();
    m_tone.Release();
    if (m_targetFramebuffer) glDeleteFramebuffers(1, &m_targetFramebuffer);
    glDeleteVertexArrays(1, &m_vertexArray);
    delete m_context;
  }
  delete m_ownWindow;
}

uint32_t Device::Release() {
  // The count is kept in a local because the member is gone once the device has deleted itself.
  // Live resources hold references too, so the device can outlast the caller's own Release.
  const uint32_t refs = --m_refs;
  if (refs == 0) delete this;
  return refs;
}

// Each step relies on the ones before: the context needs a window, OpenGL calls need the context,
// pipeline and lighting need the built program, and the default state needs the back buffer's size
// and depth format. A failure returns at once and leaves the cleanup to Create.
Result Device::Init() {
  m_window = static_cast<wnd::Window*>(m_params.DeviceWindow);
  if (!m_window) {
    // Only without a caller's window does the device make one, and m_ownWindow then records that
    // it must be deleted.
    m_ownWindow = wnd::Window::Create("brantel", static_cast<int>(m_params.BackBufferWidth),
                                      static_cast<int>(m_params.BackBufferHeight), true);
    m_window = m_ownWindow;
  }
  if (!m_window) return ERR_NOTAVAILABLE;
  m_context = wnd::GlContext::Create(*m_window);
  if (!m_context) return ERR_NOTAVAILABLE;
  // The interface this layer stands in for puts the screen origin at the top left and maps
  // depth to 0..1; OpenGL is told to do the same.
  glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  // One vertex array stays bound for the device's use. It records the attribute layout and the
  // index buffer binding, so it has to be bound before ResetDeviceState touches the latter.
  glGenVertexArrays(1, &m_vertexArray);
  glBindVertexArray(m_vertexArray);
  m_program = std::make_unique<FixedFunction>();
  char error[1024] = {};
  if (!m_program->Build(error, sizeof error)) {
    std::fprintf(stderr, "device layer: fixed-function program: %s\n", error);
    return ERR_NOTAVAILABLE;
  }
  m_pipeline = std::make_unique<PipelineState>(*m_program, m_caps.MaxPointSize, m_caps.MaxAnisotropy > 1);
  m_lighting = std::make_unique<Lighting>(*m_program);
  const Result result = ApplyPresentParameters(m_params);
  if (Failed(result)) return result;
  ResetDeviceState();
  return OK;
}

// Used for both the first setup and a reset. The formats are checked before the window or back
// buffer is touched, and m_params takes the completed values only after everything succeeded.
Result Device::ApplyPresentParameters(const PresentParameters& params) {
  PresentParameters p = params;
  int windowWidth = 0, windowHeight = 0;
  m_window->GetSize(windowWidth, windowHeight);
  // A zero width or height means the window's current size, each decided separately.
  if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<uint32_t>(windowWidth);
  if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<uint32_t>(windowHeight);
  // Only a windowed device may leave the format open; in full screen an unknown format goes to the
  // check below unchanged.
  if (p.BackBufferFormat == FMT_UNKNOWN && p.Windowed) p.BackBufferFormat = FMT_X8R8G8B8;
  // FMT_UNKNOWN stands for no depth buffer from here on, which is why the check accepts it.
  const Format depth = p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : FMT_UNKNOWN;
  if (!BackBuffer::IsColorFormat(p.BackBufferFormat) || (depth != FMT_UNKNOWN && !BackBuffer::IsDepthFormat(depth))) {
    return ERR_INVALIDCALL;
  }
  // A caller's window keeps its size in windowed mode. The device's own window, and any window
  // going full-screen, is fitted to the back buffer.
  if (!p.Windowed || m_window == m_ownWindow) {
    m_window->SetSize(static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight));
  }
  m_window->SetFullScreen(!p.Windowed);
  if (!m_backBuffer.Create(p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat, depth)) return ERR_OUTOFVIDEOMEMORY;
  m_params = p;
  return OK;
}

// Must run after the back buffer exists, as the pipeline defaults, the scissor box and the
// viewport are taken from it.
void Device::ResetDeviceState() {
  m_pipeline->SetDefaults(m_backBuffer.DepthFormat() != FMT_UNKNOWN);
  // The target goes back to the back buffer before SetViewport runs below, because that call
  // measures the viewport against the current target.
  m_renderTarget = nullptr;
  m_depthSurface = nullptr;
  m_depthBinding = DepthBinding::BackBuffer;
  DepthChanged();
  m_lighting->Reset();
  m_world = m_view = m_projection = Matrix{};
  for (Matrix& m : m_textureMatrices) m = Matrix{};
  // With all flags raised, the next draw sends every matrix again, whatever the program still
  // holds.
  m_worldViewDirty = m_projectionDirty = m_textureMatricesDirty = true;
  for (uint32_t s = 0; s < kStreams; ++s) {
    m_streams[s] = nullptr;
    m_strides[s] = m_offsets[s] = 0;
  }
  m_indices = nullptr;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    m_textures[stage] = nullptr;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  m_fvf = 0;
  m_layoutDirty = true;
  m_inScene = false;
  glScissor(0, 0, static_cast<GLsizei>(m_backBuffer.Width()), static_cast<GLsizei>(m_backBuffer.Height()));
  SetViewport(Viewport{0, 0, m_backBuffer.Width(), m_backBuffer.Height(), 0.0f, 1.0f});
}

// Turns a loss requested through TestControl into the Lost state. The request is cleared when
// taken, so it causes one loss. An open scene ends with it, and a later EndScene then fails.
bool Device::CheckSimulatedLoss() {
  TestControl& control = Testing();
  if (!control.loseDevice) return false;
  control.loseDevice = 0;
  m_state = State::Lost;
  m_lostChecksLeft = control.lostChecks;
  m_inScene = false;
  return true;
}

Result Device::TestCooperativeLevel() {
  CheckSimulatedLoss();
  if (m_state == State::Ready) return OK;
  // Counts down the checks that still report a loss. With lostChecks at 2, two calls return
  // ERR_DEVICELOST and the third moves on to NotReset. The call that discovers the loss is the
  // first of them.
  if (m_state == State::Lost && m_lostChecksLeft-- > 0) return ERR_DEVICELOST;
  m_state = State::NotReset;
  return ERR_DEVICENOTRESET;
}

// A Lost device is refused until TestCooperativeLevel has moved it to NotReset; a Ready one may be
// reset directly.
Result Device::Reset(const PresentParameters& params) {
  CheckSimulatedLoss();
  if (m_state == State::Lost) return ERR_DEVICELOST;
  TestControl& control = Testing();
  if (control.failResets > 0) {
    --control.failResets;
    // A simulated failure leaves even a previously Ready device waiting for another Reset.
    m_state = State::NotReset;
    return ERR_DEVICELOST;
  }
  // Everything in the default pool must be given up before a reset, as on the real thing.
  if (m_defaultPoolResources > 0) return ERR_INVALIDCALL;
  const Result result = ApplyPresentParameters(params);
  if (Failed(result)) return result;
  ResetDeviceState();
  // Set last, so that a failed attempt does not make the device usable again.
  m_state = State::Ready;
  return OK;
}

Result Device::GetDeviceCaps(Caps* caps) const {
  if (!caps) return ERR_INVALIDCALL;
  *caps = m_caps;
  return OK;
}

Result Device::GetAdapterIdentifier(AdapterIdentifier* identifier) const {
  if (!identifier) return ERR_INVALIDCALL;
  *identifier = AdapterIdentifier{};
  CopyText(identifier->Driver, sizeof identifier->Driver, glGetString(GL_VENDOR));
  CopyText(identifier->Description, sizeof identifier->Description, glGetString(GL_RENDERER));
  // "major.minor (profile) vendor a.b.c": product and version from the OpenGL version, the
  // sub-version and build from the first two numbers of the driver's own version.
  unsigned numbers[4] = {};
  int found = 0;
  // Collects up to four numbers, stepping over one character wherever none starts. "3.3 (Core)
  // Vendor 21.2.6" gives 3, 3, 21, 2, so the high part is 0x00030003 and the low part 0x00150002.
  // Numbers not found stay 0.
  for (const char* p = reinterpret_cast<const char*>(glGetString(GL_VERSION)); p && *p && found < 4;) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(p, &end, 10);
    if (end != p) {
      // Each number must fit a 16-bit half, or it would spill into its neighbour when packed
      // below.
      numbers[found++] = static_cast<unsigned>(value & 0xFFFF);
      p = end;
    } else {
      ++p;
    }
  }
  identifier->DriverVersionHigh = (numbers[0] << 16) | numbers[1];
  identifier->DriverVersionLow = (numbers[2] << 16) | numbers[3];
  return OK;
}

Result Device::GetBackBufferDesc(SurfaceDesc* desc) const {
  if (!desc) return ERR_INVALIDCALL;
  *desc = SurfaceDesc{m_backBuffer.ColorFormat(), RTYPE_SURFACE, USAGE_RENDERTARGET, POOL_DEFAULT, m_backBuffer.Width(),
                      m_backBuffer.Height()};
  return OK;
}

// Describes the depth buffer made together with the back buffer, even while SetDepthStencilSurface
// has another one in use.
Result Device::GetDepthStencilDesc(SurfaceDesc* desc) const {
  if (!desc) return ERR_INVALIDCALL;
  if (m_backBuffer.DepthFormat() == FMT_UNKNOWN) return ERR_NOTFOUND;
  *desc = SurfaceDesc{m_backBuffer.DepthFormat(), RTYPE_SURFACE, USAGE_DEPTHSTENCIL, POOL_DEFAULT, m_backBuffer.Width(),
                      m_backBuffer.Height()};
  return OK;
}

Result Device::ReadBackBuffer(uint32_t* argb) const {
  if (!argb) return ERR_INVALIDCALL;
  m_backBuffer.ReadPixels(argb);
  return OK;
}

// Keeps Begin and End paired; the draw calls do not test the flag.
Result Device::BeginScene() {
  if (m_inScene) return ERR_INVALIDCALL;
  m_inScene = true;
  return OK;
}

Result Device::EndScene() {
  if (!m_inScene) return ERR_INVALIDCALL;
  m_inScene = false;
  return OK;
}

Result Device::Present() {
  CheckSimulatedLoss();
  // NotReset is reported as a loss too; TestCooperativeLevel tells the two apart.
  if (m_state != State::Ready) return ERR_DEVICELOST;
  int width = 0, height = 0;
  m_window->GetSize(width, height);
  // The scissor test also cuts framebuffer copies, so the caller's box would otherwise clip the
  // presented image.
  glDisable(GL_SCISSOR_TEST);
  // Stays 0 when no ramp has to be applied, and the extra copy is skipped.
  unsigned source = 0;
  if (m_tone.IsActive()) {
    source = m_tone.TonedCopy(m_backBuffer);
    ++Testing().counters.tonePasses;
  }
  m_backBuffer.PresentTo(width, height, source);
  m_context->Swap();
  // Presenting works on other framebuffers, so the one for drawing is bound again.
  BindTarget();
  // The pipeline still stores the caller's value although the test was switched off directly in
  // OpenGL; setting it to itself applies it again.
  m_pipeline->SetRenderState(RS_SCISSORTESTENABLE, m_pipeline->GetRenderState(RS_SCISSORTESTENABLE));
  return OK;
}

// Asking for depth or stencil that the current target lacks fails the whole call before anything
// is cleared.
Result Device::Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil) {
  const Format depth = TargetDepthFormat();
  if ((flags & CLEAR_ZBUFFER) && depth == FMT_UNKNOWN) return ERR_INVALIDCALL;
  if ((flags & CLEAR_STENCIL) && !BackBuffer::HasStencil(depth)) return ERR_INVALIDCALL;
  GLbitfield bits = 0;
  if (flags & CLEAR_TARGET) bits |= GL_COLOR_BUFFER_BIT;
  if (flags & CLEAR_ZBUFFER) bits |= GL_DEPTH_BUFFER_BIT;
  if (flags & CLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
  if (bits == 0) return OK;
  // A clear covers the viewport only, whatever the write masks say.
  glEnable(GL_SCISSOR_TEST);
  // OpenGL clears ignore the viewport but obey the scissor box, so the viewport's rectangle is
  // used as one. The write masks limit clears as well and are opened for the same reason.
  glScissor(static_cast<GLint>(m_viewport.X), static_cast<GLint>(m_viewport.Y), static_cast<GLsizei>(m_viewport.Width),
            static_cast<GLsizei>(m_viewport.Height));
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFFFFFFFFu);
  // Unpacks 0xAARRGGBB: 0x80FF4000 becomes red 1.0, green 0.251, blue 0.0 and alpha 0.502.
  glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f, static_cast<float>((color >> 8) & 0xFF) / 255.0f,
               static_cast<float>(color & 0xFF) / 255.0f, static_cast<float>(color >> 24) / 255.0f);
  glClearDepth(z);
  glClearStencil(static_cast<GLint>(stencil));
  glClear(bits);
  if (flags & CLEAR_TARGET) MarkTargetRendered();
  glScissor(0, 0, static_cast<GLsizei>(TargetWidth()), static_cast<GLsizei>(TargetHeight()));
  // Sends the stored values of the states overwritten above, so that the next draw sees the
  // caller's settings.
  for (uint32_t state : {RS_SCISSORTESTENABLE, RS_COLORWRITEENABLE, RS_ZWRITEENABLE, RS_STENCILWRITEMASK}) {
    m_pipeline->SetRenderState(state, m_pipeline->GetRenderState(state));
  }
  return OK;
}

Result Device::SetViewport(const Viewport& viewport) {
  // The sums are 64-bit: X = 0xFFFFFFFF with a width of 2 would wrap to 1 in 32 bits and appear to
  // fit. An invalid viewport leaves the current one in force.
  const uint64_t right = static_cast<uint64_t>(viewport.X) + viewport.Width;
  const uint64_t bottom = static_cast<uint64_t>(viewport.Y) + viewport.Height;
  if (right > TargetWidth() || bottom > TargetHeight() || viewport.Width == 0 || viewport.Height == 0) {
    return ERR_INVALIDCALL;
  }
  m_viewport = viewport;
  CountGl(2);
  // Y needs no flip, because Init has put the clip origin at the upper left.
  glViewport(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y), static_cast<GLsizei>(viewport.Width),
             static_cast<GLsizei>(viewport.Height));
  glDepthRange(viewport.MinZ, viewport.MaxZ);
  m_pipeline->SetViewportRect(viewport);
  return OK;
}

Result Device::GetViewport(Viewport* viewport) const {
  if (!viewport) return ERR_INVALIDCALL;
  *viewport = m_viewport;
  return OK;
}

Result Device::SetRenderState(uint32_t state, uint32_t value) {
  if (state >= RS_COUNT) return ERR_INVALIDCALL;
  ++Testing().counters.renderStates;
  m_pipeline->SetRenderState(state, value);
  return OK;
}

Result Device::GetRenderState(uint32_t state, uint32_t* value) const {
  if (state >= RS_COUNT || !value) return ERR_INVALIDCALL;
  *value = m_pipeline->GetRenderState(state);
  return OK;
}

Result Device::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage >= kStages || type >= TSS_COUNT) return ERR_INVALIDCALL;
  ++Testing().counters.stageStates;
  m_pipeline->SetStageState(stage, type, value);
  return OK;
}

Result Device::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
  if (sampler >= kStages || type >= SAMP_COUNT) return ERR_INVALIDCALL;
  ++Testing().counters.samplerStates;
  m_pipeline->SetSamplerState(sampler, type, value);
  return OK;
}

Result Device::SetTexture(uint32_t stage, Texture* texture) {
  if (stage >= kStages) return ERR_INVALIDCALL;
  ++Testing().counters.textures;
  // Stored without a reference; OnResourceDestroyed clears the slot when the texture goes away.
  // Null unbinds the stage.
  m_textures[stage] = texture;
  CountGl(2);
  glActiveTexture(GL_TEXTURE0 + stage);
  glBindTexture(GL_TEXTURE_2D, texture ? texture->GlName() : 0);
  m_pipeline->SetTextureBound(stage, texture != nullptr);
  return OK;
}

// Matrices are only stored here. ApplyTransforms sends them at the next draw, so several changes
// in between cost one upload.
Result Device::SetTransform(uint32_t state, const Matrix& matrix) {
  ++Testing().counters.transforms;
  switch (state) {
    case TS_WORLD:
      m_world = matrix;
      m_worldViewDirty = true;
      return OK;
    case TS_VIEW:
      m_view = matrix;
      m_worldViewDirty = true;
      // Lights are given in world space, so what the program gets for them depends on the view as
      // well.
      m_lighting->ViewChanged();
      return OK;
    case TS_PROJECTION:
      m_projection = matrix;
      m_projectionDirty = true;
      return OK;
    case TS_TEXTURE0:
    case TS_TEXTURE1:
      m_textureMatrices[state - TS_TEXTURE0] = matrix;
      m_textureMatricesDirty = true;
      return OK;
    default:
      // Further texture stages and the vertex-blending world matrices have no use here.
      return state < 512 ? OK : ERR_INVALIDCALL;
  }
}

Result Device::SetLight(uint32_t index, const Light& light) {
  ++Testing().counters.lights;
  return m_lighting->SetLight(index, light);
}

Result Device::LightEnable(uint32_t index, int enable) {
  ++Testing().counters.lights;
  return m_lighting->LightEnable(index, enable != 0);
}

Result Device::SetMaterial(const Material& material) {
  // Lights, their switches and materials share one counter.
  ++Testing().counters.lights;
  m_lighting->SetMaterial(material);
  return OK;
}

void Device::SetGammaRamp(uint32_t, uint32_t, const GammaRamp& ramp) {
  ++Testing().counters.gammaRamps;
  Testing().gammaRamp = ramp;
  // The order matters: the window is asked to change the display only in full screen and when the
  // test control does not refuse it.
  m_gammaOnDisplay = !m_params.Windowed && Testing().refuseDisplayGamma == 0 &&
                     m_window->SetGammaRamp(ramp.red, ramp.green, ramp.blue);
  if (m_gammaOnDisplay) {
    // With the ramp on the display, toning the image too would apply it twice.
    m_tone.Disable();
    return;
  }
  m_tone.SetRamp(ramp);
}

Result Device::SetNPatchMode(float) {
  ++Testing().counters.npatchModes;
  return OK;
}

// Vertex and index buffers draw on the same count of failures; textures have their own. The
// callers ask only after checking their arguments, so an invalid call does not use one up.
bool Device::FailSimulatedCreation() {
  TestControl& control = Testing();
  if (control.failBufferCreations <= 0) return false;
  --control.failBufferCreations;
  return true;
}

Result Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer) {
  if (!buffer) return ERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0) return ERR_INVALIDCALL;
  if (FailSimulatedCreation()) return ERR_OUTOFVIDEOMEMORY;
  *buffer = new VertexBuffer(*this, VertexBufferDesc{FMT_VERTEXDATA, RTYPE_VERTEXBUFFER, usage, pool, length, fvf});
  return OK;
}

Result Device::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** buffer) {
  if (!buffer) return ERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || (format != FMT_INDEX16 && format != FMT_INDEX32)) return ERR_INVALIDCALL;
  if (FailSimulatedCreation()) return ERR_OUTOFVIDEOMEMORY;
  *buffer = new IndexBuffer(*this, IndexBufferDesc{format, RTYPE_INDEXBUFFER, usage, pool, length});
  return OK;
}

Result Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                             Texture** texture) {
  if (!texture) return ERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight) {
    return ERR_INVALIDCALL;
  }
  if (!Texture::IsSupported(format)) return ERR_INVALIDCALL;
  // Comes after the size and format checks for the same reason as with buffers.
  if (Testing().failTextureCreations > 0) {
    --Testing().failTextureCreations;
    return ERR_OUTOFVIDEOMEMORY;
  }
  *texture = new Texture(*this, width, height, levels, usage, format, pool);
  return OK;
}

// The buffer is stored without a reference. Null and a zero stride are accepted here and refused
// at the draw.
Result Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
  if (stream >= kStreams) return ERR_INVALIDCALL;
  ++Testing().counters.streams;
  m_streams[stream] = buffer;
  m_offsets[stream] = offset;
  m_strides[stream] = stride;
  // Vertices are read from stream 0 alone, so changes to the others leave the layout valid.
  if (stream == 0) m_layoutDirty = true;
  return OK;
}

Result Device::SetIndices(IndexBuffer* buffer) {
  ++Testing().counters.indices;
  m_indices = buffer;
  CountGl();
  // The bound vertex array remembers this binding, and indexed draws read from it without binding
  // again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer ? buffer->GlName() : 0);
  return OK;
}

Result Device::SetFVF(uint32_t fvf) {
  ++Testing().counters.fvfs;
  m_fvf = fvf;
  // The same buffer has to be read differently under a new format. Whether the format has a
  // position is checked at the draw.
  m_layoutDirty = true;
  m_pipeline->SetVertexFormat(fvf);
  return OK;
}

void Device::ApplyTransforms() {
  if (m_worldViewDirty) {
    m_worldViewDirty = false;
    // World first, then view, following the row-vector order. A change to either matrix also
    // changes the normal matrix, so both are sent together.
    const Matrix worldView = Multiply(m_world, m_view);
    float normal[9];
    NormalMatrix(worldView, normal);
    m_program->SetFloats(Uniform::WorldView, 1, worldView.m);
    m_program->SetFloats(Uniform::NormalMatrix, 1, normal);
  }
  if (m_projectionDirty) {
    m_projectionDirty = false;
    m_program->SetFloats(Uniform::Projection, 1, m_projection.m);
  }
  if (m_textureMatricesDirty) {
    m_textureMatricesDirty = false;
    float matrices[kTextureTransforms * 16];
    // The program takes all texture matrices as one array, so they are packed end to end, 16
    // floats each.
    for (uint32_t i = 0; i < kTextureTransforms; ++i) std::memcpy(matrices + i * 16, m_textureMatrices[i].m, sizeof(Matrix));
    m_program->SetFloats(Uniform::TexMatrix, kTextureTransforms, matrices);
  }
  // While lighting is off nothing is sent, and changed lights wait for the first lit draw.
  if (m_pipeline->GetRenderState(RS_LIGHTING) != 0) m_lighting->Upload(m_view);
}

// All checks come before the first dirty flag is cleared, so a refused draw leaves pending changes
// for the next one.
Result Device::PrepareDraw(PrimitiveType type, bool indexed) {
  VertexBuffer* vb = m_streams[0];
  // Refusing a zero stride also protects the callers, which divide by it to find the number of
  // vertices.
  if (!vb || vb->IsLocked() || m_strides[0] == 0 || !VertexLayout(m_fvf).HasPosition()) return ERR_INVALIDCALL;
  if (indexed && (!m_indices || m_indices->IsLocked())) return ERR_INVALIDCALL;
  if (m_layoutDirty) {
    m_layoutDirty = false;
    VertexLayout(m_fvf).Bind(vb->GlName(), m_strides[0], m_offsets[0]);
  }
  ApplyTransforms();
  m_program->SetBool(Uniform::Points, type == PT_POINTLIST || m_pipeline->GetRenderState(RS_FILLMODE) == FILL_POINT);
  // Runs last, once every uniform for this draw has been set.
  m_program->Prepare();
  return OK;
}

Result Device::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  const uint64_t count = ElementCount(type, primitiveCount);
  if (count == 0) return primitiveCount == 0 ? OK : ERR_INVALIDCALL;
  // A lost device accepts draws and does nothing, so a caller can finish its frame and learn of
  // the loss from Present or TestCooperativeLevel.
  if (m_state != State::Ready) return OK;
  const Result prepared = PrepareDraw(type, false);
  if (Failed(prepared)) return prepared;
  // Whole vertices behind the offset. The minimum keeps the unsigned subtraction from wrapping
  // when the offset lies past the end. A size of 1000, offset 40 and stride 32 give 30 vertices: a
  // triangle may start at vertex 27 but not at 28.
  const uint64_t capacity = (m_streams[0]->Size() - std::min(m_offsets[0], m_streams[0]->Size())) / m_strides[0];
  if (startVertex + count > capacity) return ERR_INVALIDCALL;
  ++Testing().counters.draws;
  glDrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  MarkTargetRendered();
  return OK;
}

Result Device::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertexIndex, uint32_t minIndex, uint32_t numVertices,
                                    uint32_t startIndex, uint32_t primitiveCount) {
  const uint64_t count = ElementCount(type, primitiveCount);
  if (count == 0) return primitiveCount == 0 ? OK : ERR_INVALIDCALL;
  if (m_state != State::Ready) return OK;
  const Result prepared = PrepareDraw(type, true);
  if (Failed(prepared)) return prepared;
  const bool wide = m_indices->GetDesc().format == FMT_INDEX32;
  const uint32_t indexSize = wide ? 4 : 2;
  // Signed and 64-bit, to compare with sums that include the signed base vertex.
  const int64_t vertexCapacity = (m_streams[0]->Size() - std::min(m_offsets[0], m_streams[0]->Size())) / m_strides[0];
  // The indices must fit the index buffer, and the stated vertex range, moved by the base, must
  // fit the vertex buffer. With 36 bytes of 16-bit indices there are 18, so two listed triangles
  // may start at index 12 but not at 13.
  if (startIndex + count > m_indices->Size() / indexSize || baseVertexIndex < 0 ||
      baseVertexIndex + static_cast<int64_t>(minIndex) + numVertices > vertexCapacity) {
    return ERR_INVALIDCALL;
  }
  ++Testing().counters.draws;
  // With an index buffer bound, OpenGL takes this pointer as a byte offset: index 10 of a 16-bit
  // buffer is at 20.
  const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indexSize);
  const GLenum indexType = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  // An empty range has no last vertex; minIndex + numVertices - 1 would fall below minIndex, or
  // wrap when that is 0. The call without a range is used instead.
  if (numVertices == 0) {
    glDrawElementsBaseVertex(GlPrimitive(type), static_cast<GLsizei>(count), indexType, offset, baseVertexIndex);
  } else {
    // Both ends are inclusive and apply before the base vertex is added: minIndex 4 with 8
    // vertices gives 4 to 11.
    glDrawRangeElementsBaseVertex(GlPrimitive(type), minIndex, minIndex + numVertices - 1, static_cast<GLsizei>(count),
                                  indexType, offset, baseVertexIndex);
  }
  MarkTargetRendered();
  return OK;
}

void Device::OnResourceCreated(const Resource& resource) {
  // Each resource keeps the device alive until it reports its destruction. The default-pool count
  // is what Reset tests.
  AddRef();
  if (resource.GetPool() == POOL_DEFAULT) ++m_defaultPoolResources;
}

// Clears every binding to the resource, as these pointers hold no reference and a later draw would
// read freed memory. A draw that needs a cleared buffer is refused until a new one is set.
void Device::OnResourceDestroyed(const Resource& resource) {
  ForgetTarget(resource);
  for (uint32_t s = 0; s < kStreams; ++s) {
    if (m_streams[s] == &resource) m_streams[s] = nullptr;
  }
  if (m_indices == &resource) m_indices = nullptr;
  for (uint32_t stage = 0; stage < kStages; ++stage) {
    if (m_textures[stage] == &resource) {
      m_textures[stage] = nullptr;
      m_pipeline->SetTextureBound(stage, false);
    }
  }
  if (resource.GetPool() == POOL_DEFAULT) --m_defaultPoolResources;
  // Must stay last: this may be the final reference, and then the device is deleted here.
  Release();
}

}  // namespace d3d
