/*
 * Holds constants, enums and plain records, with three small constexpr helpers: Failed, FourCC and
 * FvfTexCoordSize3. The named enums are fixed to uint32_t, so their values pass unchanged through
 * the 32-bit fields of the records. Several enums are tied to the capability bits further down:
 * value n of Cmp, TextureOp or TextureAddress has bit n - 1 in its capability word. The records
 * set their own defaults, mostly zero, so a caller fills in only what differs.
 */
#pragma once
// The vocabulary of the device layer: formats, states, flags and result codes with the
// numbers the renderer's Parts use, and the records the device fills in. Values are the
// published numbers of the interface the renderer was written for; the names are ours.

#include <cstdint>

namespace d3d {

using Result = int32_t;

constexpr Result OK = 0;
constexpr Result ERR_OUTOFMEMORY = static_cast<Result>(0x8007000E);
constexpr Result ERR_OUTOFVIDEOMEMORY = static_cast<Result>(0x8876017C);
constexpr Result ERR_WASSTILLDRAWING = static_cast<Result>(0x8876021C);
constexpr Result ERR_NOTFOUND = static_cast<Result>(0x88760866);
constexpr Result ERR_DEVICELOST = static_cast<Result>(0x88760868);
constexpr Result ERR_DEVICENOTRESET = static_cast<Result>(0x88760869);
constexpr Result ERR_NOTAVAILABLE = static_cast<Result>(0x8876086A);
constexpr Result ERR_INVALIDCALL = static_cast<Result>(0x8876086C);
constexpr Result ERR_INVALIDMESH = static_cast<Result>(0x88760B55);
constexpr Result ERR_INVALIDDATA = static_cast<Result>(0x88760B59);

// The error codes have the top bit set, so as int32_t they are negative: 0x8876086C fails, while
// zero and positive codes pass.
constexpr bool Failed(Result r) { return r < 0; }

constexpr uint32_t FourCC(char a, char b, char c, char d) {
  // Going through uint8_t first stops a negative char from spreading its sign over the upper
  // bytes. 'D', 'X', 'T', '1' gives 0x31545844, with the first letter in the lowest byte.
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Channels are named from the high bits down, so A8R8G8B8 is 0xAARRGGBB as a number and blue,
// green, red, alpha in little-endian memory. The four-character codes are huge beside the other
// values, so a Format is no index for a small table.
enum Format : uint32_t {
  FMT_UNKNOWN = 0,
  FMT_R8G8B8 = 20,
  FMT_A8R8G8B8 = 21,
  FMT_X8R8G8B8 = 22,
  FMT_R5G6B5 = 23,
  FMT_X1R5G5B5 = 24,
  FMT_A1R5G5B5 = 25,
  FMT_A4R4G4B4 = 26,
  FMT_R3G3B2 = 27,
  FMT_A8 = 28,
  FMT_A8R3G3B2 = 29,
  FMT_X4R4G4B4 = 30,
  FMT_A8P8 = 40,
  FMT_P8 = 41,
  FMT_L8 = 50,
  FMT_A8L8 = 51,
  FMT_A4L4 = 52,
  FMT_V8U8 = 60,
  FMT_L6V5U5 = 61,
  FMT_X8L8V8U8 = 62,
  FMT_Q8W8V8U8 = 63,
  FMT_V16U16 = 64,
  FMT_D16_LOCKABLE = 70,
  FMT_D32 = 71,
  FMT_D15S1 = 73,
  FMT_D24S8 = 75,
  FMT_D24X8 = 77,
  FMT_D24X4S4 = 79,
  FMT_D16 = 80,
  FMT_VERTEXDATA = 100,
  FMT_INDEX16 = 101,
  FMT_INDEX32 = 102,
  FMT_DXT1 = FourCC('D', 'X', 'T', '1'),
  FMT_DXT2 = FourCC('D', 'X', 'T', '2'),
  FMT_DXT3 = FourCC('D', 'X', 'T', '3'),
  FMT_DXT4 = FourCC('D', 'X', 'T', '4'),
  FMT_DXT5 = FourCC('D', 'X', 'T', '5'),
  FMT_YUY2 = FourCC('Y', 'U', 'Y', '2'),
  FMT_UYVY = FourCC('U', 'Y', 'V', 'Y'),
};

enum RenderState : uint32_t {
  RS_ZENABLE = 7,
  RS_FILLMODE = 8,
  RS_SHADEMODE = 9,
  RS_ZWRITEENABLE = 14,
  RS_ALPHATESTENABLE = 15,
  RS_LASTPIXEL = 16,
  RS_SRCBLEND = 19,
  RS_DESTBLEND = 20,
  RS_CULLMODE = 22,
  RS_ZFUNC = 23,
  RS_ALPHAREF = 24,
  RS_ALPHAFUNC = 25,
  RS_DITHERENABLE = 26,
  RS_ALPHABLENDENABLE = 27,
  RS_FOGENABLE = 28,
  RS_SPECULARENABLE = 29,
  RS_FOGCOLOR = 34,
  RS_FOGTABLEMODE = 35,
  // Fog start, end and density, like the point sizes and depth biases, are floats that Direct3D 9
  // passes as raw bits in the 32-bit state value: 1.0f travels as 0x3F800000, not as 1.
  RS_FOGSTART = 36,
  RS_FOGEND = 37,
  RS_FOGDENSITY = 38,
  RS_RANGEFOGENABLE = 48,
  RS_STENCILENABLE = 52,
  RS_STENCILFAIL = 53,
  RS_STENCILZFAIL = 54,
  RS_STENCILPASS = 55,
  RS_STENCILFUNC = 56,
  RS_STENCILREF = 57,
  RS_STENCILMASK = 58,
  RS_STENCILWRITEMASK = 59,
  RS_TEXTUREFACTOR = 60,
  RS_WRAP0 = 128,
  RS_WRAP7 = 135,
  RS_CLIPPING = 136,
  RS_LIGHTING = 137,
  RS_AMBIENT = 139,
  RS_FOGVERTEXMODE = 140,
  RS_COLORVERTEX = 141,
  RS_LOCALVIEWER = 142,
  RS_NORMALIZENORMALS = 143,
  RS_DIFFUSEMATERIALSOURCE = 145,
  RS_SPECULARMATERIALSOURCE = 146,
  RS_AMBIENTMATERIALSOURCE = 147,
  RS_EMISSIVEMATERIALSOURCE = 148,
  RS_VERTEXBLEND = 151,
  RS_CLIPPLANEENABLE = 152,
  RS_POINTSIZE = 154,
  RS_POINTSIZE_MIN = 155,
  RS_POINTSPRITEENABLE = 156,
  RS_POINTSCALEENABLE = 157,
  RS_POINTSCALE_A = 158,
  RS_POINTSCALE_B = 159,
  RS_POINTSCALE_C = 160,
  RS_MULTISAMPLEANTIALIAS = 161,
  RS_MULTISAMPLEMASK = 162,
  RS_PATCHEDGESTYLE = 163,
  RS_DEBUGMONITORTOKEN = 165,
  RS_POINTSIZE_MAX = 166,
  RS_INDEXEDVERTEXBLENDENABLE = 167,
  RS_COLORWRITEENABLE = 168,
  RS_TWEENFACTOR = 170,
  RS_BLENDOP = 171,
  RS_SCISSORTESTENABLE = 174,
  RS_SLOPESCALEDEPTHBIAS = 175,
  RS_ANTIALIASEDLINEENABLE = 176,
  RS_DEPTHBIAS = 195,
  // Lies above the highest state listed, 195, so an array of RS_COUNT entries takes any of them as
  // an index.
  RS_COUNT = 210,
};

enum TextureStageState : uint32_t {
  TSS_COLOROP = 1,
  TSS_COLORARG1 = 2,
  TSS_COLORARG2 = 3,
  TSS_ALPHAOP = 4,
  TSS_ALPHAARG1 = 5,
  TSS_ALPHAARG2 = 6,
  TSS_BUMPENVMAT00 = 7,
  TSS_BUMPENVMAT01 = 8,
  TSS_BUMPENVMAT10 = 9,
  TSS_BUMPENVMAT11 = 10,
  TSS_TEXCOORDINDEX = 11,
  TSS_BUMPENVLSCALE = 22,
  TSS_BUMPENVLOFFSET = 23,
  TSS_TEXTURETRANSFORMFLAGS = 24,
  TSS_COLORARG0 = 26,
  TSS_ALPHAARG0 = 27,
  TSS_RESULTARG = 28,
  TSS_CONSTANT = 32,
  TSS_COUNT = 33,
};

enum SamplerState : uint32_t {
  SAMP_ADDRESSU = 1,
  SAMP_ADDRESSV = 2,
  SAMP_ADDRESSW = 3,
  SAMP_BORDERCOLOR = 4,
  SAMP_MAGFILTER = 5,
  SAMP_MINFILTER = 6,
  SAMP_MIPFILTER = 7,
  SAMP_MIPMAPLODBIAS = 8,
  SAMP_MAXMIPLEVEL = 9,
  SAMP_MAXANISOTROPY = 10,
  SAMP_COUNT = 14,
};

enum TransformState : uint32_t {
  TS_VIEW = 2,
  TS_PROJECTION = 3,
  TS_TEXTURE0 = 16,
  TS_TEXTURE1 = 17,
  TS_WORLD = 256,
};

// Values of the render states.
enum : uint32_t {
  // The numbers repeat between groups, so a value means nothing without its state: 1 is ZB_TRUE,
  // FILL_POINT, SHADE_FLAT, CULL_NONE, FOG_EXP and MCS_COLOR1.
  ZB_FALSE = 0,
  ZB_TRUE = 1,
  FILL_POINT = 1,
  FILL_WIREFRAME = 2,
  FILL_SOLID = 3,
  SHADE_FLAT = 1,
  SHADE_GOURAUD = 2,
  CULL_NONE = 1,
  CULL_CW = 2,
  CULL_CCW = 3,
  FOG_NONE = 0,
  FOG_EXP = 1,
  FOG_EXP2 = 2,
  FOG_LINEAR = 3,
  MCS_MATERIAL = 0,
  MCS_COLOR1 = 1,
  MCS_COLOR2 = 2,
  PATCHEDGE_DISCRETE = 0,
  VBF_DISABLE = 0,
};

enum Blend : uint32_t {
  BLEND_ZERO = 1,
  BLEND_ONE = 2,
  BLEND_SRCCOLOR = 3,
  BLEND_INVSRCCOLOR = 4,
  BLEND_SRCALPHA = 5,
  BLEND_INVSRCALPHA = 6,
  BLEND_DESTALPHA = 7,
  BLEND_INVDESTALPHA = 8,
  BLEND_DESTCOLOR = 9,
  BLEND_INVDESTCOLOR = 10,
  BLEND_SRCALPHASAT = 11,
  BLEND_BOTHSRCALPHA = 12,
  BLEND_BOTHINVSRCALPHA = 13,
};

enum BlendOp : uint32_t { BLENDOP_ADD = 1, BLENDOP_SUBTRACT = 2, BLENDOP_REVSUBTRACT = 3, BLENDOP_MIN = 4, BLENDOP_MAX = 5 };

// Less one, each value is a set of accepted outcomes, with less as 1, equal as 2 and greater as 4:
// CMP_LESSEQUAL is 4 - 1 = 3 = 1 + 2. OpenGL's comparison constants run in the same order from
// GL_NEVER.
enum Cmp : uint32_t {
  CMP_NEVER = 1,
  CMP_LESS = 2,
  CMP_EQUAL = 3,
  CMP_LESSEQUAL = 4,
  CMP_GREATER = 5,
  CMP_NOTEQUAL = 6,
  CMP_GREATEREQUAL = 7,
  CMP_ALWAYS = 8,
};

enum StencilOp : uint32_t {
  STENCILOP_KEEP = 1,
  STENCILOP_ZERO = 2,
  STENCILOP_REPLACE = 3,
  // The SAT forms stop at the ends of the stencil range, while INCR and DECR wrap around. OpenGL's
  // names differ: GL_INCR is the one that stops and GL_INCR_WRAP the one that wraps.
  STENCILOP_INCRSAT = 4,
  STENCILOP_DECRSAT = 5,
  STENCILOP_INVERT = 6,
  STENCILOP_INCR = 7,
  STENCILOP_DECR = 8,
};

enum TextureOp : uint32_t {
  TOP_DISABLE = 1,
  TOP_SELECTARG1 = 2,
  TOP_SELECTARG2 = 3,
  TOP_MODULATE = 4,
  TOP_MODULATE2X = 5,
  TOP_MODULATE4X = 6,
  TOP_ADD = 7,
  TOP_ADDSIGNED = 8,
  TOP_ADDSIGNED2X = 9,
  TOP_SUBTRACT = 10,
  TOP_ADDSMOOTH = 11,
  TOP_BLENDDIFFUSEALPHA = 12,
  TOP_BLENDTEXTUREALPHA = 13,
  TOP_BLENDFACTORALPHA = 14,
  TOP_BLENDTEXTUREALPHAPM = 15,
  TOP_BLENDCURRENTALPHA = 16,
  TOP_PREMODULATE = 17,
  TOP_MODULATEALPHA_ADDCOLOR = 18,
  TOP_MODULATECOLOR_ADDALPHA = 19,
  TOP_MODULATEINVALPHA_ADDCOLOR = 20,
  TOP_MODULATEINVCOLOR_ADDALPHA = 21,
  TOP_BUMPENVMAP = 22,
  TOP_BUMPENVMAPLUMINANCE = 23,
  TOP_DOTPRODUCT3 = 24,
  // This and TOP_LERP also read the third argument, TSS_COLORARG0 or TSS_ALPHAARG0.
  TOP_MULTIPLYADD = 25,
  TOP_LERP = 26,
};

// Texture stage arguments, with the two modifier bits.
enum TextureArg : uint32_t {
  TA_DIFFUSE = 0,
  TA_CURRENT = 1,
  TA_TEXTURE = 2,
  TA_TFACTOR = 3,
  TA_SPECULAR = 4,
  TA_TEMP = 5,
  TA_CONSTANT = 6,
  // Separates the source from the modifiers: 0x12 is TA_TEXTURE with TA_COMPLEMENT, and 0x12 &
  // 0x0F is 2.
  TA_SELECTMASK = 0x0F,
  TA_COMPLEMENT = 0x10,
  TA_ALPHAREPLICATE = 0x20,
};

// The generation mode in the high word of TSS_TEXCOORDINDEX.
enum TexCoordIndex : uint32_t {
  // The low word holds the coordinate set, so 0x20001 is TCI_CAMERASPACEPOSITION with set 1; mask
  // before comparing.
  TCI_PASSTHRU = 0,
  TCI_CAMERASPACENORMAL = 0x10000,
  TCI_CAMERASPACEPOSITION = 0x20000,
  TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000,
  TCI_SPHEREMAP = 0x40000,
};

enum TextureTransformFlags : uint32_t { TTFF_DISABLE = 0, TTFF_COUNT2 = 2, TTFF_PROJECTED = 256 };

enum TextureAddress : uint32_t {
  TADDRESS_WRAP = 1,
  TADDRESS_MIRROR = 2,
  TADDRESS_CLAMP = 3,
  TADDRESS_BORDER = 4,
  TADDRESS_MIRRORONCE = 5,
};

enum TextureFilter : uint32_t { TEXF_NONE = 0, TEXF_POINT = 1, TEXF_LINEAR = 2, TEXF_ANISOTROPIC = 3 };

// Direct3D draws count primitives, not vertices: 10 triangles read 30 vertices as a list and 12 as
// a strip or fan, and 10 lines read 20 as a list and 11 as a strip.
enum PrimitiveType : uint32_t {
  PT_POINTLIST = 1,
  PT_LINELIST = 2,
  PT_LINESTRIP = 3,
  PT_TRIANGLELIST = 4,
  PT_TRIANGLESTRIP = 5,
  PT_TRIANGLEFAN = 6,
};

enum ClearFlag : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// Flexible vertex format bits.
enum Fvf : uint32_t {
  FVF_XYZ = 0x2,
  FVF_XYZRHW = 0x4,
  // Compare under this mask rather than testing one bit, because the position kinds are values of
  // a field and not separate flags.
  FVF_POSITION_MASK = 0xE,
  FVF_NORMAL = 0x10,
  FVF_PSIZE = 0x20,
  FVF_DIFFUSE = 0x40,
  FVF_SPECULAR = 0x80,
  // A count, not flags: 0x252 is FVF_XYZ, FVF_NORMAL, FVF_DIFFUSE and two coordinate sets, since
  // (0x252 & 0xF00) >> 8 is 2. With two floats in each set the vertex takes 12 + 12 + 4 + 16 = 44
  // bytes; adding FvfTexCoordSize3(1), which is 0x40000, makes it 48.
  FVF_TEXCOUNT_MASK = 0xF00,
  FVF_TEXCOUNT_SHIFT = 8,
  FVF_TEX1 = 0x100,
  FVF_TEX2 = 0x200,
};
// The size code of coordinate set i sits in bits 16 + 2i: 0 two floats, 1 three, 2 four, 3 one.
constexpr uint32_t FvfTexCoordSize3(int set) { return 1u << (16 + set * 2); }

enum Usage : uint32_t {
  USAGE_RENDERTARGET = 0x1,
  USAGE_DEPTHSTENCIL = 0x2,
  USAGE_WRITEONLY = 0x8,
  USAGE_SOFTWAREPROCESSING = 0x10,
  // Buffer honours LOCK_DISCARD and LOCK_NOOVERWRITE only when this was set at creation.
  USAGE_DYNAMIC = 0x200,
};

enum Pool : uint32_t { POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3 };

enum LockFlag : uint32_t {
  LOCK_READONLY = 0x10,
  LOCK_NOSYSLOCK = 0x800,
  LOCK_NOOVERWRITE = 0x1000,
  LOCK_DISCARD = 0x2000,
};

enum ResourceType : uint32_t {
  RTYPE_SURFACE = 1,
  RTYPE_TEXTURE = 3,
  RTYPE_VERTEXBUFFER = 6,
  RTYPE_INDEXBUFFER = 7,
};

enum DevType : uint32_t { DEVTYPE_HAL = 1 };

enum CreateFlag : uint32_t {
  CREATE_PUREDEVICE = 0x10,
  CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
  CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
  CREATE_MIXED_VERTEXPROCESSING = 0x80,
};

enum SwapEffect : uint32_t { SWAPEFFECT_DISCARD = 1, SWAPEFFECT_FLIP = 2, SWAPEFFECT_COPY = 3 };
// Has to be asked for by name: the zero that PresentParameters starts with is Direct3D's default
// interval, which waits for the display.
constexpr uint32_t PRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr uint32_t SGR_NO_CALIBRATION = 0;

enum LightKind : uint32_t { LIGHT_POINT = 1, LIGHT_SPOT = 2, LIGHT_DIRECTIONAL = 3 };

// Capability bits.
enum : uint32_t {
  DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
  DEVCAPS_HWRASTERIZATION = 0x80000,
  DEVCAPS_PUREDEVICE = 0x100000,
  PTEXTURECAPS_PROJECTED = 0x400,
  PTEXTURECAPS_CUBEMAP = 0x800,
  PTEXTURECAPS_VOLUMEMAP = 0x2000,
  PTADDRESSCAPS_WRAP = 0x1,
  PTADDRESSCAPS_MIRROR = 0x2,
  PTADDRESSCAPS_CLAMP = 0x4,
  PTADDRESSCAPS_BORDER = 0x8,
  CAPS2_FULLSCREENGAMMA = 0x20000,
  PMISCCAPS_MASKZ = 0x2,
  PMISCCAPS_CULLNONE = 0x10,
  PMISCCAPS_CULLCW = 0x20,
  PMISCCAPS_CULLCCW = 0x40,
  PMISCCAPS_COLORWRITEENABLE = 0x80,
  PMISCCAPS_CLIPPLANESCALEDPOINTS = 0x100,
  PMISCCAPS_CLIPTLVERTS = 0x200,
  PMISCCAPS_TSSARGTEMP = 0x400,
  PMISCCAPS_BLENDOP = 0x800,
  VTXPCAPS_TEXGEN = 0x1,
  VTXPCAPS_MATERIALSOURCE7 = 0x2,
  VTXPCAPS_DIRECTIONALLIGHTS = 0x8,
  VTXPCAPS_POSITIONALLIGHTS = 0x10,
  VTXPCAPS_LOCALVIEWER = 0x20,
  VTXPCAPS_TWEENING = 0x40,
  // TOP_DOTPRODUCT3 is 24, so its bit is 1 << 23 = 0x800000; TOP_LERP is 26, which gives 1 << 25 =
  // 0x2000000.
  TEXOPCAPS_DOTPRODUCT3 = 0x800000,
  TEXOPCAPS_LERP = 0x2000000,
  PCMPCAPS_ALL = 0xFF,
  // CMP_GREATEREQUAL is 7, so 1 << 6.
  PCMPCAPS_GREATEREQUAL = 0x40,
};

struct Caps {
  uint32_t DevCaps = 0;
  uint32_t Caps2 = 0;
  uint32_t PrimitiveMiscCaps = 0;
  uint32_t ZCmpCaps = 0;
  uint32_t AlphaCmpCaps = 0;
  uint32_t TextureCaps = 0;
  uint32_t TextureAddressCaps = 0;
  uint32_t TextureOpCaps = 0;
  uint32_t VertexProcessingCaps = 0;
  uint32_t MaxTextureWidth = 0;
  uint32_t MaxTextureHeight = 0;
  uint32_t MaxAnisotropy = 0;
  float GuardBandLeft = 0.0f;
  float GuardBandTop = 0.0f;
  float GuardBandRight = 0.0f;
  float GuardBandBottom = 0.0f;
  uint32_t MaxTextureBlendStages = 0;
  uint32_t MaxSimultaneousTextures = 0;
  uint32_t MaxActiveLights = 0;
  uint32_t MaxUserClipPlanes = 0;
  uint32_t MaxVertexBlendMatrices = 0;
  uint32_t MaxVertexBlendMatrixIndex = 0;
  float MaxPointSize = 0.0f;
  uint32_t MaxPrimitiveCount = 0;
  uint32_t MaxVertexIndex = 0;
  uint32_t MaxStreams = 0;
  uint32_t MaxStreamStride = 0;
  uint32_t VertexShaderVersion = 0;
  uint32_t PixelShaderVersion = 0;
  float MaxNpatchTessellationLevel = 0.0f;
};

struct DisplayMode {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t RefreshRate = 0;
  Format format = FMT_UNKNOWN;
};

struct AdapterIdentifier {
  char Driver[512] = {};
  char Description[512] = {};
  // Product and version in the high part, sub-version and build in the low part.
  uint32_t DriverVersionHigh = 0;
  uint32_t DriverVersionLow = 0;
};

struct SurfaceDesc {
  Format format = FMT_UNKNOWN;
  uint32_t Type = RTYPE_SURFACE;
  uint32_t Usage = 0;
  uint32_t pool = POOL_DEFAULT;
  uint32_t Width = 0;
  uint32_t Height = 0;
};

struct PresentParameters {
  uint32_t BackBufferWidth = 0;
  uint32_t BackBufferHeight = 0;
  Format BackBufferFormat = FMT_UNKNOWN;
  uint32_t BackBufferCount = 0;
  uint32_t SwapEffect = 0;
  // The platform window layer's window; null lets the device make a hidden one of its own.
  void* DeviceWindow = nullptr;
  int32_t Windowed = 0;
  int32_t EnableAutoDepthStencil = 0;
  Format AutoDepthStencilFormat = FMT_UNKNOWN;
  uint32_t PresentationInterval = 0;
};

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

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

struct Light {
  uint32_t Type = LIGHT_POINT;
  ColorValue Diffuse;
  ColorValue Specular;
  ColorValue Ambient;
  Vector3 Position;
  Vector3 Direction;
  float Range = 0.0f;
  float Falloff = 0.0f;
  // Direct3D divides a point or spot light's strength by Attenuation0 + Attenuation1 * d +
  // Attenuation2 * d * d at distance d. Factors of 1, 0.1 and 0 halve it at distance 10. The
  // defaults add up to zero, so such a light needs at least one factor set.
  float Attenuation0 = 0.0f;
  float Attenuation1 = 0.0f;
  float Attenuation2 = 0.0f;
  float Theta = 0.0f;
  float Phi = 0.0f;
};

struct Material {
  ColorValue Diffuse;
  ColorValue Ambient;
  ColorValue Specular;
  ColorValue Emissive;
  float Power = 0.0f;
};

// Row-major, points as row vectors (p x M), translation in the fourth row.
struct Matrix {
  // Starts as the identity. Row r, column c is element r * 4 + c, which puts the translation in
  // elements 12 to 14. OpenGL's column-major matrices for column vectors have the same layout in
  // memory, so the 16 floats need no transposing.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// A default ramp sends every level to black. For an unchanged picture entry i is i * 257, which
// takes 255 to 65535.
struct GammaRamp {
  uint16_t red[256] = {};
  uint16_t green[256] = {};
  uint16_t blue[256] = {};
};

struct VertexBufferDesc {
  Format format = FMT_VERTEXDATA;
  uint32_t Type = RTYPE_VERTEXBUFFER;
  uint32_t Usage = 0;
  uint32_t pool = POOL_MANAGED;
  // In bytes, not vertices, as it becomes the length of Buffer's storage: 100 vertices of 44 bytes
  // need 4400.
  uint32_t Size = 0;
  uint32_t FVF = 0;
};

struct IndexBufferDesc {
  Format format = FMT_INDEX16;
  uint32_t Type = RTYPE_INDEXBUFFER;
  uint32_t Usage = 0;
  uint32_t pool = POOL_MANAGED;
  // Bytes again: 300 indices take 600 as FMT_INDEX16 and 1200 as FMT_INDEX32.
  uint32_t Size = 0;
};

}  // namespace d3d
