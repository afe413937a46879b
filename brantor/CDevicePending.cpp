// Operations of the matrix stacks, texture stages, textures, render to texture, screenshots
// and meshes. They arrive with their own parts; until then each one says so in the log, once,
// and answers as for an invalid handle.

#include "brantor/CDevice.h"

namespace {
// Each operation here passes its own name to NotAvailable and then returns a neutral value,
// without touching device state or reading its arguments. The matrix getters share this one
// constant, handle-returning calls answer INVALID_HANDLE, and the integer results are 0. Apart
// from the two size queries, which write zeros, output parameters keep whatever the caller had in
// them. A caller therefore has to go by the return value where there is one.
const CMatrix kIdentity;
}  // namespace

// Both overloads pass the same name, so the log does not tell them apart.
void CDevice::MatPush(const CMatrix&) { NotAvailable("MatPush"); }
void CDevice::MatPush() { NotAvailable("MatPush"); }
void CDevice::MatPop(bool) { NotAvailable("MatPop"); }
void CDevice::MatActuate() { NotAvailable("MatActuate"); }
void CDevice::MatMul(const CMatrix&) { NotAvailable("MatMul"); }
void CDevice::MatMulR(const CMatrix&) { NotAvailable("MatMulR"); }

const CMatrix& CDevice::MatGet() {
  NotAvailable("MatGet");
  // The result is a reference, so it has to name an object that outlives the call; a local matrix
  // would dangle.
  return kIdentity;
}

const CMatrix& CDevice::MatGetInv() {
  NotAvailable("MatGetInv");
  return kIdentity;
}

void CDevice::MatSet(const CMatrix&) { NotAvailable("MatSet"); }
void CDevice::MatIdentity() { NotAvailable("MatIdentity"); }
void CDevice::MatTranslate(float, float, float) { NotAvailable("MatTranslate"); }
void CDevice::MatRotate(float, float, float, float) { NotAvailable("MatRotate"); }
void CDevice::MatScale(float, float, float) { NotAvailable("MatScale"); }
// The three vectors are not written, and with no return value the caller gets no sign of it.
void CDevice::MatGetBasis(CVector&, CVector&, CVector&) { NotAvailable("MatGetBasis"); }

CVector CDevice::MatGetOrgInv() {
  NotAvailable("MatGetOrgInv");
  // A default-constructed vector, returned by value, so unlike the matrix getters it needs no
  // shared object.
  return CVector();
}

CVector CDevice::MatGetOrg() {
  NotAvailable("MatGetOrg");
  return CVector();
}

void CDevice::MatSetProj(const CMatrix&) { NotAvailable("MatSetProj"); }

const CMatrix& CDevice::MatGetProj() {
  NotAvailable("MatGetProj");
  // The same object that MatGet and MatGetInv return, so the addresses of these results cannot
  // tell the matrices apart.
  return kIdentity;
}

void CDevice::MatPushProj() { NotAvailable("MatPushProj"); }
void CDevice::MatPopProj() { NotAvailable("MatPopProj"); }

CVector CDevice::Unproject(const CVector2&) {
  NotAvailable("Unproject");
  return CVector();
}

CVector CDevice::Project(const CVector&) {
  NotAvailable("Project");
  return CVector();
}

void CDevice::TgEnableSetLinearSt(int, float, float, float, float, float, bool, float, float, float, float) {
  NotAvailable("TgEnableSetLinearSt");
}
void CDevice::TgEnableSetMatrixSt(int, const CMatrix&, bool) { NotAvailable("TgEnableSetMatrixSt"); }
void CDevice::TgEnableSetMatrixStr(int, const CMatrix&, bool) { NotAvailable("TgEnableSetMatrixStr"); }
void CDevice::TgSetTransformMode(int, rend::TgMode) { NotAvailable("TgSetTransformMode"); }
void CDevice::TgSetTcSource(int, rend::TcSource, int) { NotAvailable("TgSetTcSource"); }
void CDevice::TgDisable(int) { NotAvailable("TgDisable"); }
void CDevice::SetStageState(int, rend::BlendMode, rend::TextureState) { NotAvailable("SetStageState"); }

int CDevice::RenderToTexStart(const rend::TexHandle&, bool) {
  NotAvailable("RenderToTexStart");
  // Zero means that no pass was started, so a caller that tests the result skips its drawing and
  // the matching RenderToTexFinish.
  return 0;
}

void CDevice::RenderToTexFinish() { NotAvailable("RenderToTexFinish"); }

rend::TexHandle CDevice::AddTexture(const CStr&, unsigned int) {
  NotAvailable("AddTexture");
  // The handle a failed creation gives, so callers that already test for failure need no special
  // case.
  return rend::INVALID_HANDLE;
}

rend::TexHandle CDevice::AddDynamicTexture(int, int, unsigned int) {
  NotAvailable("AddDynamicTexture");
  return rend::INVALID_HANDLE;
}

int CDevice::SetTexture(int, const rend::TexHandle&, double) {
  NotAvailable("SetTexture");
  return 0;
}

int CDevice::ReferenceTexture(const rend::TexHandle&) {
  NotAvailable("ReferenceTexture");
  return 0;
}

// The handle is taken by reference but left as it was; it is not reset to INVALID_HANDLE.
int CDevice::ReleaseTexture(rend::TexHandle&) {
  NotAvailable("ReleaseTexture");
  return 0;
}

void CDevice::SetTextureParameter(const rend::TexHandle&, rend::TexParam, unsigned int) {
  NotAvailable("SetTextureParameter");
}

// The string is not cleared, so it must not be read as a name when the result is 0.
int CDevice::GetTextureName(const rend::TexHandle&, CStr&) {
  NotAvailable("GetTextureName");
  return 0;
}

int CDevice::UploadTexImage(const rend::TexHandle&, unsigned int, unsigned int, unsigned char*, rend::TexDynFormat, int) {
  NotAvailable("UploadTexImage");
  return 0;
}

void* CDevice::LockTexture(const rend::TexHandle&, rend::TexDynFormat, int&, int) {
  NotAvailable("LockTexture");
  // With a null pointer there is nothing to write to, and the integer passed by reference is not
  // set either. Callers must test the pointer before they use that integer.
  return nullptr;
}

void CDevice::UnlockTexture(const rend::TexHandle&) { NotAvailable("UnlockTexture"); }

// The pixel buffer is left unfilled in both overloads; 0 is the only sign of that.
int CDevice::DownloadTexImageRgba8888(unsigned int*, const rend::TexHandle&) {
  NotAvailable("DownloadTexImageRgba8888");
  return 0;
}

int CDevice::DownloadTexImageRgba8888(unsigned int*, const rend::TexHandle&, int, int) {
  NotAvailable("DownloadTexImageRgba8888");
  return 0;
}

void CDevice::GetDims(const rend::TexHandle&, int& width, int& height) {
  NotAvailable("GetDims");
  // Both sizes are written because this method returns nothing: a caller with uninitialized
  // variables would otherwise go on with random dimensions.
  width = height = 0;
}

void CDevice::GetTrueDims(const rend::TexHandle&, int& width, int& height) {
  NotAvailable("GetTrueDims");
  width = height = 0;
}

void CDevice::TexCopy(const rend::TexHandle&, const rend::TexHandle&) { NotAvailable("TexCopy"); }

rend::TexHandle CDevice::AddTextureFromBackBuffer(int, int) {
  NotAvailable("AddTextureFromBackBuffer");
  return rend::INVALID_HANDLE;
}

void CDevice::ScreenShot(const char*, int, int) { NotAvailable("ScreenShot"); }

int CDevice::SaveTextureToTgaFile(rend::TexHandle, const char*) {
  NotAvailable("SaveTextureToTgaFile");
  return 0;
}

// None of the output pointers is written, so after a 0 the caller may neither read nor free what
// they hold unless it set them itself beforehand.
int CDevice::OptimizeGeometryToSingleStrip(rend::VertexType, void*, int, unsigned short*, int, int, void**, int*, int**,
                                           unsigned short**, int*) {
  NotAvailable("OptimizeGeometryToSingleStrip");
  return 0;
}
