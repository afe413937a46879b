// Texture stages: the colour and alpha operations of the interface's TextureState values, and
// texture coordinates generated from camera-space positions, normals or reflection vectors
// through a texture matrix. The state cache keeps stages 0 and 1; other stages are ignored.

#include <iterator>

#include "brantor/CDevice.h"

namespace {

// An argument the operation leaves as it is.
constexpr uint32_t kKeep = 0xFFFFFFFFu;
constexpr uint32_t kComplement = d3d::TA_COMPLEMENT;

// One texture-stage operation with its arguments. arg0 is the third argument, which in the table
// only the LERP row uses.
struct StageOperation {
  uint32_t op;
  uint32_t arg1;
  uint32_t arg2;
  uint32_t arg0;
};

// Indexed by rend::TextureState.
const StageOperation kStageOperations[] = {
    {d3d::TOP_DISABLE, kKeep, kKeep, kKeep},
    {d3d::TOP_SELECTARG1, d3d::TA_TEXTURE, kKeep, kKeep},
    {d3d::TOP_SELECTARG1, d3d::TA_DIFFUSE, kKeep, kKeep},
    {d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE, kKeep},
    {d3d::TOP_MODULATE2X, d3d::TA_TEXTURE, d3d::TA_DIFFUSE, kKeep},
    {d3d::TOP_ADDSIGNED, d3d::TA_TEXTURE, d3d::TA_DIFFUSE, kKeep},
    {d3d::TOP_ADDSIGNED, d3d::TA_TEXTURE | kComplement, d3d::TA_DIFFUSE, kKeep},
    {d3d::TOP_DOTPRODUCT3, d3d::TA_TEXTURE, d3d::TA_TFACTOR, kKeep},
    {d3d::TOP_ADD, d3d::TA_TEXTURE, d3d::TA_DIFFUSE, kKeep},
    {d3d::TOP_SELECTARG1, d3d::TA_CURRENT, kKeep, kKeep},
    {d3d::TOP_SELECTARG1, d3d::TA_CURRENT | kComplement, kKeep, kKeep},
    {d3d::TOP_ADDSIGNED, d3d::TA_DIFFUSE, d3d::TA_CURRENT | kComplement, kKeep},
    {d3d::TOP_ADD, d3d::TA_DIFFUSE, d3d::TA_CURRENT | kComplement, kKeep},
    {d3d::TOP_ADD, d3d::TA_TEXTURE, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_ADDSMOOTH, d3d::TA_TEXTURE, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_MODULATE2X, d3d::TA_TEXTURE, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_ADDSIGNED, d3d::TA_TEXTURE, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_MODULATE, d3d::TA_DIFFUSE, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_ADD, d3d::TA_DIFFUSE, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_ADDSMOOTH, d3d::TA_DIFFUSE, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_LERP, d3d::TA_TEXTURE, d3d::TA_CURRENT, d3d::TA_TFACTOR},
    {d3d::TOP_SUBTRACT, d3d::TA_CURRENT, d3d::TA_TEXTURE, kKeep},
    {d3d::TOP_ADDSMOOTH, d3d::TA_TFACTOR, d3d::TA_CURRENT, kKeep},
    {d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_TFACTOR, kKeep},
};

// Taken from the table itself, so that the range check in SetStageState follows when rows are
// added. Rows must keep the order of the enum, as the value is used directly as the index.
constexpr int kStageOperationCount = static_cast<int>(std::size(kStageOperations));

// The value of the texture-transform flags for a rend::TgMode: counts 1 to 4, then the same
// counts divided by their last coordinate; anything else disables.
uint32_t TransformFlags(rend::TgMode mode) {
  if (mode >= rend::TG_COUNT1 && mode <= rend::TG_COUNT4) return static_cast<uint32_t>(mode);
  if (mode >= rend::TG_PROJECTED1 && mode <= rend::TG_PROJECTED4) {
    // Subtracting TG_COUNT4 brings the projected modes back to counts 1 to 4, so TG_PROJECTED3
    // gives 3 with the projected flag added. This needs the projected values to follow TG_COUNT4
    // directly.
    return static_cast<uint32_t>(mode - rend::TG_COUNT4) | d3d::TTFF_PROJECTED;
  }
  return d3d::TTFF_DISABLE;
}

}  // namespace

// Colour and alpha share one table; the channel only picks which set of stage states the row is
// written to. Any channel other than BM_COLOR_CHANNEL counts as alpha.
void CDevice::SetStageState(int stage, rend::BlendMode channel, rend::TextureState op) {
  if (stage < 0 || stage >= kTextureStages || op < 0 || op >= kStageOperationCount) return;
  const StageOperation& o = kStageOperations[op];
  const bool color = channel == rend::BM_COLOR_CHANNEL;
  const auto s = static_cast<uint32_t>(stage);
  const uint32_t states[4] = {
      color ? d3d::TSS_COLOROP : d3d::TSS_ALPHAOP, color ? d3d::TSS_COLORARG1 : d3d::TSS_ALPHAARG1,
      color ? d3d::TSS_COLORARG2 : d3d::TSS_ALPHAARG2, color ? d3d::TSS_COLORARG0 : d3d::TSS_ALPHAARG0};
  const uint32_t values[4] = {o.op, o.arg1, o.arg2, o.arg0};
  for (int i = 0; i < 4; ++i) {
    // A kept argument is skipped, not reset: a SELECTARG1 row writes the operation and arg1, while
    // arg2 and arg0 stay as an earlier call left them.
    if (values[i] != kKeep) m_cache.SetTextureStageState(s, states[i], values[i]);
  }
}

// Does no range check of its own, so the stage must be checked before the call, as
// TgEnableSetMatrix does. The matrix is kept in m_textureMatrices as well as sent to the cache.
void CDevice::SetTextureMatrix(int stage, const CMatrix& m) {
  m_textureMatrices[stage] = m;
  m_cache.SetTransform(d3d::TS_TEXTURE0 + static_cast<uint32_t>(stage), m.m);
}

void CDevice::TgSetTransformMode(int stage, rend::TgMode mode) {
  if (stage < 0 || stage >= kTextureStages) return;
  m_cache.SetTextureStageState(static_cast<uint32_t>(stage), d3d::TSS_TEXTURETRANSFORMFLAGS, TransformFlags(mode));
}

// Generated sources replace the coordinate-set index; they do not combine with it.
void CDevice::TgSetTcSource(int stage, rend::TcSource source, int index) {
  if (stage < 0 || stage >= kTextureStages) return;
  uint32_t value = 0;
  switch (source) {
    case rend::TC_INDEX:
      value = static_cast<uint32_t>(index);
      break;
    case rend::TC_CAMERA_NORMAL:
      value = d3d::TCI_CAMERASPACENORMAL;
      break;
    case rend::TC_CAMERA_POSITION:
      value = d3d::TCI_CAMERASPACEPOSITION;
      break;
    case rend::TC_CAMERA_REFLECTION:
      value = d3d::TCI_CAMERASPACEREFLECTIONVECTOR;
      break;
    default:
      // An unknown source leaves the stage's present setting alone.
      return;
  }
  m_cache.SetTextureStageState(static_cast<uint32_t>(stage), d3d::TSS_TEXCOORDINDEX, value);
}

void CDevice::TgDisable(int stage) {
  TgSetTransformMode(stage, rend::TG_DISABLE);
  // Back to the coordinate set with the stage's own number, so stage 1 reads set 1 again. The
  // stored texture matrix is not touched; with the transform disabled it has no effect.
  TgSetTcSource(stage, rend::TC_INDEX, stage);
}

// Outside camera space the matrix first takes camera-space positions back through the
// model-view, so that it works on the coordinates the model-view maps from.
void CDevice::TgEnableSetMatrix(int stage, const CMatrix& m, bool inCameraSpace, rend::TgMode count) {
  if (stage < 0 || stage >= kTextureStages) return;
  TgSetTransformMode(stage, count);
  TgSetTcSource(stage, rend::TC_CAMERA_POSITION, stage);
  // The left factor applies first: the inverse model-view, then m. The model-view is read at this
  // moment, so a later change to it does not reach the texture matrix until this is called again.
  SetTextureMatrix(stage, inCameraSpace ? m : MatGetInv() * m);
}

void CDevice::TgEnableSetMatrixSt(int stage, const CMatrix& m, bool inCameraSpace) {
  // Two coordinates, s and t, go on to the texture lookup.
  TgEnableSetMatrix(stage, m, inCameraSpace, rend::TG_COUNT2);
}

void CDevice::TgEnableSetMatrixStr(int stage, const CMatrix& m, bool inCameraSpace) {
  // Three coordinates, for matrices that also produce r.
  TgEnableSetMatrix(stage, m, inCameraSpace, rend::TG_COUNT3);
}

// Builds a planar mapping around an origin. The four unnamed floats take no part in it.
void CDevice::TgEnableSetLinearSt(int stage, float scaleS, float scaleT, float originX, float originY, float angle,
                                  bool inCameraSpace, float, float, float, float) {
  // The zero flattens the third axis, so only x and y decide the texture coordinates.
  const CMatrix scale = CMatrix::Scaling(scaleS, scaleT, 0.0f);
  CMatrix turn;
  turn.SetRotationZ(-angle);
  // Applied from left to right: move the origin to zero, scale, turn, then shift to the middle of
  // the texture. With origin (10, 20), scales of 0.1 and no angle, the point (15, 20) becomes (5,
  // 0), then (0.5, 0), and ends at (1.0, 0.5), while the origin itself lands on (0.5, 0.5).
  const CMatrix m =
      CMatrix::Translation(-originX, -originY, 0.0f) * scale * turn * CMatrix::Translation(0.5f, 0.5f, 0.0f);
  TgEnableSetMatrixSt(stage, m, inCameraSpace);
}
