#pragma once
// IRenderer: everything the program draws goes through this interface of the renderer
// plug-in "brantel". The plug-in exports one factory, createIRenderer, that receives the
// Kernel and returns the one renderer object; the program keeps it for the whole run and
// releases it with DecRef.
//
// The order of the virtual operations is binding: the program calls by slot, slot 0 being
// DecRef. There is no virtual destructor, so no slot is spent on one.
//
// Resources are named by handles: small indexes into the renderer's tables, -1 for none. A
// released handle value can come back for a new resource.

#include <cstdint>

#include "core/CMatrix.h"
#include "core/CVector.h"
#include "core/RefIface.h"
#include "core/stringvok.h"

class Kernel;

namespace rend {

using TexHandle = int32_t;
using VbHandle = int32_t;
using IbHandle = int32_t;
using MeshHandle = int32_t;
constexpr int32_t INVALID_HANDLE = -1;

// The program's main window as the platform's window layer hands it out; null for none.
using WindowHandle = void*;

// Receives every message of the renderer, one line per call, without a prefix.
using LogFunc = void (*)(const CStr& line);
// Run before and after a device reset.
using ResetFunc = void (*)();

// Pixels; MinZ and MaxZ are the depth range the viewport maps to.
struct Viewport {
  uint32_t X = 0;
  uint32_t Y = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  float MinZ = 0.0f;
  float MaxZ = 1.0f;
};

struct ColorValue {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

enum LightType : int32_t { LIGHT_POINT = 0, LIGHT_SPOT = 1, LIGHT_DIRECTIONAL = 2 };

// A light in world space. Range bounds point and spot lights; theta and phi are the full
// angles of a spot light's inner and outer cones, in radians.
struct LightSource {
  int32_t type = LIGHT_POINT;
  ColorValue diffuse;
  ColorValue specular;
  ColorValue ambient;
  CVector position;
  CVector direction;
  float range = 0.0f;
  float falloff = 0.0f;
  float attenuation0 = 0.0f;
  float attenuation1 = 0.0f;
  float attenuation2 = 0.0f;
  float theta = 0.0f;
  float phi = 0.0f;
};

struct Material {
  ColorValue diffuse;
  ColorValue ambient;
  ColorValue specular;
  ColorValue emissive;
  float power = 0.0f;
};

enum PrimType : int32_t {
  PT_POINTLIST = 0,
  PT_LINELIST = 1,
  PT_LINESTRIP = 2,
  PT_TRIANGLELIST = 3,
  PT_TRIANGLESTRIP = 4,
  PT_TRIANGLEFAN = 5,
};

// A bit set.
enum ClearFlags : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// 0 off, 1 additive, 2 alpha blending; 3 to 123 every (source, destination) pair of the
// eleven blend factors ZERO to SRCALPHASAT: source = (mode - 3) / 11, destination =
// (mode - 3) % 11, counted from ZERO. As the channel of SetStageState: 1 colour, 2 alpha.
enum BlendMode : int32_t { BM_OFF = 0, BM_ADD = 1, BM_ALPHA = 2, BM_COLOR_CHANNEL = 1, BM_ALPHA_CHANNEL = 2 };

enum ZbState : int32_t { ZB_OFF = 0, ZB_ON = 1, ZB_READONLY = 2, ZB_ALWAYS = 3 };

// Which screen winding is culled.
enum Cull : int32_t { CULL_NONE = 0, CULL_CW = 1, CULL_CCW = 2 };

enum CmpFunc : int32_t {
  CMP_NEVER = 0,
  CMP_LESS = 1,
  CMP_EQUAL = 2,
  CMP_LESSEQUAL = 3,
  CMP_GREATER = 4,
  CMP_NOTEQUAL = 5,
  CMP_GREATEREQUAL = 6,
  CMP_ALWAYS = 7,
};

enum FogMode : int32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };
enum FillMode : int32_t { FILL_POINT = 0, FILL_WIREFRAME = 1, FILL_SOLID = 2 };
enum ShadeMode : int32_t { SHADE_FLAT = 0, SHADE_GOURAUD = 1 };

// Texture-coordinate transform: the count of coordinates the stage's matrix produces,
// 5 to 8 the same counts divided by the last one (projected).
enum TgMode : int32_t {
  TG_DISABLE = 0,
  TG_COUNT1 = 1,
  TG_COUNT2 = 2,
  TG_COUNT3 = 3,
  TG_COUNT4 = 4,
  TG_PROJECTED1 = 5,
  TG_PROJECTED2 = 6,
  TG_PROJECTED3 = 7,
  TG_PROJECTED4 = 8,
};

enum TcSource : int32_t {
  TC_INDEX = 0,
  TC_CAMERA_NORMAL = 1,
  TC_CAMERA_POSITION = 2,
  TC_CAMERA_REFLECTION = 3,
};

// A colour or alpha operation of a texture stage with its arguments.
enum TextureState : int32_t {
  TS_DISABLE = 0,
  TS_TEXTURE = 1,
  TS_DIFFUSE = 2,
  TS_MODULATE = 3,
  TS_MODULATE2X = 4,
  TS_ADDSIGNED = 5,
  TS_ADDSIGNED_INVTEXTURE = 6,
  TS_DOT3_TFACTOR = 7,
  TS_ADD = 8,
  TS_CURRENT = 9,
  TS_INVCURRENT = 10,
  TS_ADDSIGNED_DIFFUSE_INVCURRENT = 11,
  TS_ADD_DIFFUSE_INVCURRENT = 12,
  TS_ADD_CURRENT = 13,
  TS_ADDSMOOTH_CURRENT = 14,
  TS_MODULATE_CURRENT = 15,
  TS_MODULATE2X_CURRENT = 16,
  TS_ADDSIGNED_CURRENT = 17,
  TS_MODULATE_DIFFUSE_CURRENT = 18,
  TS_ADD_DIFFUSE_CURRENT = 19,
  TS_ADDSMOOTH_DIFFUSE_CURRENT = 20,
  TS_LERP_TFACTOR = 21,
  TS_SUBTRACT_TEXTURE = 22,
  TS_ADDSMOOTH_TFACTOR = 23,
  TS_MODULATE_TFACTOR = 24,
};

enum TexParam : int32_t {
  TP_FILTER = 0,
  TP_MINMIP_FILTER = 1,
  TP_MAG_FILTER = 2,
  TP_ADDRESS_U = 3,
  TP_ADDRESS_V = 4,
  TP_ADDRESS_W = 5,
  TP_BORDER_COLOR = 6,
  TP_MIP_LOD_BIAS = 7,
  TP_MAX_MIP_LEVEL = 8,
};

// Pixel layout of texel data handed to the renderer.
enum TexDynFormat : int32_t { TDF_L8 = 2, TDF_A8 = 3, TDF_ARGB = 4, TDF_ARGB_BLOCK = 5 };

// The vertex layouts every vertex buffer holds (P position, N normal, C colour, T texture
// coordinates, T2 two sets, T3 a set of three); all fields 32-bit little-endian.
enum VertexType : int32_t {
  VT_PCT = 0,
  VT_PNT = 1,
  VT_PNC = 2,
  VT_PC = 3,
  VT_TRANSFORMED = 4,  // x, y, z, rhw in pixels, colour, texture coordinates
  VT_PNCT = 5,
  VT_PNCT2 = 6,
  VT_PNT2 = 7,
  VT_PCT3 = 8,
  VT_PCT3T = 9,
  VT_PCT2 = 10,
  VT_SHADER = 11,
  VT_POSITION = 12,
  VT_COLOR = 13,
  VT_TEX = 14,
  VT_TEX2 = 15,
  VT_COUNT = 16,
};

// A part of a mesh; passed with AddMesh and not read by this renderer.
struct SubmeshInfo {
  int32_t firstFace = 0;
  int32_t faceCount = 0;
  int32_t firstVertex = 0;
  int32_t vertexCount = 0;
};

// What the renderer reads of the engine configuration, with the engine's defaults. Read at
// every use through the plug-in's configuration seam. The gamma values default to 0.5, the
// neutral ramp (1.0 would lift black to half grey).
struct VideoConfig {
  WindowHandle mainWnd = nullptr;
  int32_t vidWidth = 800;
  int32_t vidHeight = 600;
  int32_t vidBpp = 32;
  int32_t vidDBpp = 24;
  int32_t vidFullScreen = 0;
  int32_t vidCompressedTextures = 1;
  int32_t vidBehaviour = 80;
  int32_t vidMaxLights = 4;
  int32_t vidRenderToNull = 0;
  float vidTexLodBias = -1.0f;
  float gammaGamma = 0.5f;
  float gammaBrightness = 0.5f;
  float gammaContrast = 0.5f;
};

}  // namespace rend

// The four operations of one render state, in slot order: push with a value, push of the
// current value, pop, set (the flag tells whether the value differs from the one below).
#define REND_STATE_QUARTET(Name, Type) \
  virtual void Push##Name(Type value) = 0; \
  virtual void Push##Name() = 0;           \
  virtual void Pop##Name() = 0;            \
  virtual void Set##Name(Type value, bool differs) = 0;

// The 27 render states in slot order (slots 7 to 114).
#define REND_STATE_LIST(X)                \
  X(Blend, rend::BlendMode)               \
  X(ZbState, rend::ZbState)               \
  X(Cull, rend::Cull)                     \
  X(ZFunc, rend::CmpFunc)                 \
  X(Lighting, bool)                       \
  X(Ambient, unsigned int)                \
  X(Fog, bool)                            \
  X(FogColor, unsigned int)               \
  X(FogMode, rend::FogMode)               \
  X(FogStart, float)                      \
  X(FogEnd, float)                        \
  X(FillMode, rend::FillMode)             \
  X(ZBias, int)                           \
  X(ShadeMode, rend::ShadeMode)           \
  X(PointSpriteEnable, int)               \
  X(PointScaleEnable, int)                \
  X(PointSizeMin, float)                  \
  X(PointSizeMax, float)                  \
  X(PointSize, float)                     \
  X(PointScaleA, float)                   \
  X(PointScaleB, float)                   \
  X(PointScaleC, float)                   \
  X(TFactor, unsigned int)                \
  X(LocalViewer, bool)                    \
  X(SpecularLighting, bool)               \
  X(ColorWriteMask, unsigned int)         \
  X(NPatchLevel, float)

class IRenderer : public RefIface {
 public:
  // Slots 3 to 6: device life cycle.
  virtual int Reset() = 0;
  virtual int Create(rend::LogFunc log, Kernel* kernel) = 0;
  virtual int CreateDevice() = 0;
  virtual int SwitchDisplayModes(rend::WindowHandle window, int width, int height, int fullScreen) = 0;

  // Slots 7 to 114.
  REND_STATE_LIST(REND_STATE_QUARTET)

  // Slots 115 to 142: matrices and texture-coordinate generation.
  virtual void MatPush(const CMatrix& m) = 0;
  virtual void MatPush() = 0;
  virtual void MatPop(bool actuate) = 0;
  virtual void MatActuate() = 0;
  virtual void MatMul(const CMatrix& m) = 0;
  virtual void MatMulR(const CMatrix& m) = 0;
  virtual const CMatrix& MatGet() = 0;
  virtual const CMatrix& MatGetInv() = 0;
  virtual void MatSet(const CMatrix& m) = 0;
  virtual void MatIdentity() = 0;
  virtual void MatTranslate(float x, float y, float z) = 0;
  virtual void MatRotate(float x, float y, float z, float angle) = 0;
  virtual void MatScale(float x, float y, float z) = 0;
  virtual void MatGetBasis(CVector& x, CVector& y, CVector& z) = 0;
  virtual CVector MatGetOrgInv() = 0;
  virtual CVector MatGetOrg() = 0;
  virtual void MatSetProj(const CMatrix& m) = 0;
  virtual const CMatrix& MatGetProj() = 0;
  virtual void MatPushProj() = 0;
  virtual void MatPopProj() = 0;
  virtual CVector Unproject(const CVector2& screen) = 0;
  virtual CVector Project(const CVector& point) = 0;
  // Maps a position's x and y to s and t: moved by -origin, scaled, turned by -angle
  // (radians), centred on 0.5. The four last values are not read.
  virtual void TgEnableSetLinearSt(int stage, float scaleS, float scaleT, float originX, float originY, float angle,
                                   bool inCameraSpace, float unused0, float unused1, float unused2, float unused3) = 0;
  virtual void TgEnableSetMatrixSt(int stage, const CMatrix& m, bool inCameraSpace) = 0;
  virtual void TgEnableSetMatrixStr(int stage, const CMatrix& m, bool inCameraSpace) = 0;
  virtual void TgSetTransformMode(int stage, rend::TgMode mode) = 0;
  virtual void TgSetTcSource(int stage, rend::TcSource source, int index) = 0;
  virtual void TgDisable(int stage) = 0;

  // Slots 143 to 161: render to texture, frame and device state.
  virtual int RenderToTexStart(const rend::TexHandle& texture, bool clear) = 0;
  virtual void RenderToTexFinish() = 0;
  virtual int CanRender() = 0;
  virtual int SetActiveState(int active) = 0;
  virtual int BeginScene() = 0;
  virtual int EndScene() = 0;
  virtual int InScene() = 0;
  virtual int PresentScene() = 0;
  virtual void ClearViewport(rend::ClearFlags flags, unsigned int color) = 0;
  virtual rend::Viewport GetViewport() = 0;
  virtual int SetViewport(const rend::Viewport& viewport) = 0;
  virtual void RegisterBeforeRstCallback(rend::ResetFunc callback) = 0;
  virtual void RegisterAfterRstCallback(rend::ResetFunc callback) = 0;
  virtual void SetGamma(float gamma, float brightness, float contrast) = 0;
  virtual bool IsStencilingPossible() = 0;
  virtual void SetAlphaTest(int reference) = 0;
  virtual void SetStageState(int stage, rend::BlendMode channel, rend::TextureState op) = 0;
  virtual float GetMaxPointSize() = 0;
  virtual float GetMaxNPatchTessellationLevel() = 0;

  // Slots 162 to 176: textures.
  virtual rend::TexHandle AddTexture(const CStr& name, unsigned int flags) = 0;
  virtual rend::TexHandle AddDynamicTexture(int width, int height, unsigned int flags) = 0;
  virtual int SetTexture(int stage, const rend::TexHandle& texture, double time) = 0;
  virtual int ReferenceTexture(const rend::TexHandle& texture) = 0;
  virtual int ReleaseTexture(rend::TexHandle& texture) = 0;
  virtual void SetTextureParameter(const rend::TexHandle& texture, rend::TexParam param, unsigned int value) = 0;
  virtual int GetTextureName(const rend::TexHandle& texture, CStr& name) = 0;
  virtual int UploadTexImage(const rend::TexHandle& texture, unsigned int width, unsigned int height, unsigned char* pixels,
                             rend::TexDynFormat format, int level) = 0;
  virtual void* LockTexture(const rend::TexHandle& texture, rend::TexDynFormat format, int& pitch, int level) = 0;
  virtual void UnlockTexture(const rend::TexHandle& texture) = 0;
  virtual int DownloadTexImageRgba8888(unsigned int* pixels, const rend::TexHandle& texture) = 0;
  virtual int DownloadTexImageRgba8888(unsigned int* pixels, const rend::TexHandle& texture, int width, int height) = 0;
  virtual void GetDims(const rend::TexHandle& texture, int& width, int& height) = 0;
  virtual void GetTrueDims(const rend::TexHandle& texture, int& width, int& height) = 0;
  virtual void TexCopy(const rend::TexHandle& destination, const rend::TexHandle& source) = 0;

  // Slots 177 to 191: index and vertex buffers.
  virtual rend::IbHandle AddIb(int count, bool dynamic) = 0;
  virtual void SetIndices(const rend::IbHandle& ib, int baseVertexIndex) = 0;
  virtual void* LockIb(const rend::IbHandle& ib, int start, int count, unsigned int flags) = 0;
  virtual void* LockIbStreaming(const rend::IbHandle& ib, int count, int& start, int* restarted) = 0;
  virtual void UnlockIb(const rend::IbHandle& ib) = 0;
  virtual int ReleaseIb(rend::IbHandle& ib) = 0;
  virtual int ReferenceIb(const rend::IbHandle& ib) = 0;
  virtual rend::VbHandle AddVb(rend::VertexType type, int count, unsigned int flags) = 0;
  virtual void SetToStream0(const rend::VbHandle& vb) = 0;
  virtual void SetToStream(int stream, const rend::VbHandle& vb) = 0;
  virtual void* LockVb(const rend::VbHandle& vb, int start, int count, unsigned int flags) = 0;
  virtual void* LockVbStreaming(const rend::VbHandle& vb, int count, int& start, int* restarted) = 0;
  virtual void UnlockVb(const rend::VbHandle& vb) = 0;
  virtual int ReferenceVb(const rend::VbHandle& vb) = 0;
  virtual int ReleaseVb(rend::VbHandle& vb) = 0;

  // Slots 192 to 199: drawing, lights, virtual screen.
  virtual int DrawIndexedPrimitive(rend::PrimType type, unsigned int minIndex, unsigned int vertexCount,
                                   unsigned int startIndex, unsigned int primitiveCount) = 0;
  virtual int DrawPrimitive(rend::PrimType type, unsigned int startVertex, unsigned int primitiveCount) = 0;
  virtual int GetMaxLights() = 0;
  virtual void LightEnable(int index, int enable) = 0;
  virtual void LightSet(int index, const rend::LightSource& light) = 0;
  virtual void MaterialSet(const rend::Material& material) = 0;
  virtual void RelToAbs(float& x, float& y) = 0;
  virtual void AbsToRel(float& x, float& y) = 0;

  // Slots 200 to 207: back-buffer copies, texts, statistics, strips.
  virtual rend::TexHandle AddTextureFromBackBuffer(int width, int height) = 0;
  virtual void ScreenShot(const char* fileName, int width, int height) = 0;
  virtual int SaveTextureToTgaFile(rend::TexHandle texture, const char* fileName) = 0;
  virtual char* GetCurBppStr(int* bits) = 0;
  virtual char* GetLastErrorStr() = 0;
  virtual void StatsNewFrame() = 0;
  virtual int StatsGetPolycount() = 0;
  // triangleCount triangles of three indices, reordered for the vertex cache and turned into
  // one strip; flags is not read. The arrays handed out come from the Kernel's allocator and
  // are the caller's to free whenever they are not null, also after a result of 0. The remap
  // array gives, for each new vertex, its old index.
  virtual int OptimizeGeometryToSingleStrip(rend::VertexType type, void* vertices, int vertexCount, unsigned short* indices,
                                            int triangleCount, int flags, void** outVertices, int* outVertexCount,
                                            int** outRemap, unsigned short** outIndices, int* outIndexCount) = 0;

 protected:
  ~IRenderer() = default;
};

// The plug-in's export: builds the renderer object; null when the Kernel's allocation fails.
extern "C" IRenderer* createIRenderer(Kernel* kernel);
using CreateIRendererFunc = IRenderer* (*)(Kernel* kernel);
