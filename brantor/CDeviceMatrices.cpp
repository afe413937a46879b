// The model-view and projection stacks, the queries on them, and picking and projection
// between the screen and the eye's space. The device sees the model-view top as its view
// transform and the projection top as its projection; its world transform stays the identity.

#include <cmath>

#include "brantor/CDevice.h"

namespace {

// The rotation by angle radians about a unit axis, built from its quaternion.
CMatrix Rotation(float x, float y, float z, float angle) {
  const float s = std::sin(angle * 0.5f);
  return CMatrix::FromQuaternion(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

}  // namespace

void CDevice::SendModelView() {
  m_modelViewInverseStale = true;
  m_modelViewSendPending = false;
  m_cache.SetTransform(d3d::TS_VIEW, m_modelView[m_modelViewDepth].m);
}

void CDevice::SendProjection() { m_cache.SetTransform(d3d::TS_PROJECTION, m_projection[m_projectionDepth].m); }

void CDevice::ResendTransforms() {
  SendModelView();
  SendProjection();
  for (int stage = 0; stage < kTextureStages; ++stage) SetTextureMatrix(stage, m_textureMatrices[stage]);
}

// At the last level the stack stays as it is: a caller that pushes too often works on its
// own top instead of memory past the stack.
void CDevice::MatPush() {
  if (m_modelViewDepth + 1 >= kModelViewRoom) return;
  m_modelView[m_modelViewDepth + 1] = m_modelView[m_modelViewDepth];
  ++m_modelViewDepth;
}

void CDevice::MatPush(const CMatrix& m) {
  MatPush();
  MatMul(m);
}

// A deferred pop leaves the device's transform for MatActuate, so that a pop followed by a
// new matrix sends only one. The inverse follows the top at once all the same: MatGetInv
// must not answer for the matrix that was popped.
void CDevice::MatPop(bool deferred) {
  if (m_modelViewDepth > 0) --m_modelViewDepth;
  if (deferred) {
    m_modelViewSendPending = true;
    m_modelViewInverseStale = true;
    return;
  }
  SendModelView();
}

void CDevice::MatActuate() {
  if (m_modelViewSendPending) SendModelView();
}

void CDevice::MatMul(const CMatrix& m) {
  m_modelView[m_modelViewDepth] = m * m_modelView[m_modelViewDepth];
  SendModelView();
}

void CDevice::MatMulR(const CMatrix& m) {
  m_modelView[m_modelViewDepth] = m_modelView[m_modelViewDepth] * m;
  SendModelView();
}

const CMatrix& CDevice::MatGet() { return m_modelView[m_modelViewDepth]; }

const CMatrix& CDevice::MatGetInv() {
  if (m_modelViewInverseStale) {
    m_modelViewInverse = m_modelView[m_modelViewDepth].inverse();
    m_modelViewInverseStale = false;
  }
  return m_modelViewInverse;
}

void CDevice::MatSet(const CMatrix& m) {
  m_modelView[m_modelViewDepth] = m;
  SendModelView();
}

void CDevice::MatIdentity() { MatSet(CMatrix()); }

void CDevice::MatTranslate(float x, float y, float z) { MatMul(CMatrix::Translation(x, y, z)); }

void CDevice::MatRotate(float x, float y, float z, float angle) { MatMul(Rotation(x, y, z, angle)); }

void CDevice::MatScale(float x, float y, float z) { MatMul(CMatrix::Scaling(x, y, z)); }

void CDevice::MatGetBasis(CVector& x, CVector& y, CVector& z) {
  const float* m = m_modelView[m_modelViewDepth].m;
  x = CVector(m[0], m[4], m[8]).normalized();
  y = CVector(m[1], m[5], m[9]).normalized();
  z = CVector(m[2], m[6], m[10]).normalized();
}

CVector CDevice::MatGetOrg() {
  const float* m = m_modelView[m_modelViewDepth].m;
  return CVector(m[12], m[13], m[14]);
}

CVector CDevice::MatGetOrgInv() {
  const float* m = MatGetInv().m;
  return CVector(m[12], m[13], m[14]);
}

void CDevice::MatSetProj(const CMatrix& m) {
  m_projection[m_projectionDepth] = m;
  SendProjection();
}

const CMatrix& CDevice::MatGetProj() { return m_projection[m_projectionDepth]; }

void CDevice::MatPushProj() {
  if (m_projectionDepth + 1 >= kProjectionRoom) return;
  m_projection[m_projectionDepth + 1] = m_projection[m_projectionDepth];
  ++m_projectionDepth;
}

void CDevice::MatPopProj() {
  if (m_projectionDepth > 0) --m_projectionDepth;
  SendProjection();
}

// The direction of the picking ray through a pixel: the pixel in view space at depth 1, turned
// back by the transpose of the model-view's rotation. A viewport without area has no pixels.
CVector CDevice::Unproject(const CVector2& screen) {
  if (m_viewport.Width == 0 || m_viewport.Height == 0) return CVector();
  const float* p = m_projection[m_projectionDepth].m;
  const float x = (2.0f * screen.x / static_cast<float>(m_viewport.Width) - 1.0f) / p[0];
  const float y = -(2.0f * screen.y / static_cast<float>(m_viewport.Height) - 1.0f) / p[5];
  return m_modelView[m_modelViewDepth].RotateVectorInv(CVector(x, y, 1.0f)).normalized();
}

// The point is taken relative to the eye: only the model-view's rotation applies. The screen
// centre is the integer half of the viewport.
CVector CDevice::Project(const CVector& point) {
  const float* p = m_projection[m_projectionDepth].m;
  const CVector v = m_modelView[m_modelViewDepth].RotateVector(point);
  const auto width = static_cast<float>(m_viewport.Width);
  const auto height = static_cast<float>(m_viewport.Height);
  return CVector(v.x * width * p[0] / (2.0f * v.z) + static_cast<float>(m_viewport.Width / 2),
                 static_cast<float>(m_viewport.Height / 2) - v.y * height * p[5] / (2.0f * v.z), v.z);
}
