/*
 * Holds a mouse cursor as a texture, a size and a hot spot, reads them from an XML script and
 * draws them as a quad at the mouse position. Load parses the file and passes the values to Set,
 * which asks the renderer for the texture; Draw then places the quad through GetQuad. The renderer
 * is looked up through the application each time, and without one the texture calls and the
 * drawing are skipped.
 */
#include "engine/ui/Cursor.h"

#include "core/FileSystem.h"
#include "core/Hooks.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"
#include "engine/app/vokApplication.h"

namespace {

constexpr unsigned int kClamp = 3;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
const char* const kSection = "CURSOR";

IRenderer* CursorRenderer() {
  vokApplication* application = GetApplication();
  return application ? application->GetRenderer() : nullptr;
}

}  // namespace

Cursor::~Cursor() { Release(); }

Cursor& Cursor::Assign(const Cursor& other) {
  if (&other == this) return *this;
  texture = other.texture;
  sizeX = other.sizeX;
  sizeY = other.sizeY;
  spotX = other.spotX;
  spotY = other.spotY;
  IRenderer* renderer = CursorRenderer();
  // Both cursors release the texture on their own, so the copy needs its own reference.
  if (renderer && texture >= 0) renderer->ReferenceTexture(texture);
  return *this;
}

void Cursor::Release() {
  IRenderer* renderer = CursorRenderer();
  if (renderer && texture >= 0) renderer->ReleaseTexture(texture);
  // Marks the texture as gone, so the destructor does nothing more after an explicit Release.
  texture = -1;
}

int Cursor::Set(const CStr& face, const CVector2& size, const CVector2& spot) {
  IRenderer* renderer = CursorRenderer();
  texture = renderer ? renderer->AddTexture(face, 2) : -1;
  sizeX = size.x;
  sizeY = size.y;
  spotX = spot.x;
  spotY = spot.y;
  // Clamping both directions keeps the opposite edge of the image from bleeding in at the border.
  if (renderer && texture >= 0) {
    renderer->SetTextureParameter(texture, rend::TP_ADDRESS_U, kClamp);
    renderer->SetTextureParameter(texture, rend::TP_ADDRESS_V, kClamp);
  }
  return 1;
}

// Set is reached only after a successful parse, so a failed load returns 0 and leaves the current
// cursor as it was.
int Cursor::Load(const CStr& path) {
  ref_ptr<XmlHandle> script(g_Kernel->CreateXmlHandle());
  ref_ptr<FileStreamProxy> stream(g_Kernel->GetFileSystem()->CreateStream());
  if (!script || !stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, "Cannot load cursor script " + path);
    return 0;
  }
  const bool parsed = script->Load(stream.get());
  // Closed before the result is looked at, so both outcomes leave the stream closed.
  stream->Close();
  if (!parsed) {
    const char* error = script->GetError();
    VOK_LOG(LOG_INFO, "Cannot parse cursor script " + path + ": " + CStr(error ? error : ""));
    return 0;
  }
  const CStr face(script->GetString(kSection, "FACE"));
  const CVector2 size(script->GetFloat(kSection, "SIZE_X"), script->GetFloat(kSection, "SIZE_Y"));
  const CVector2 spot(script->GetFloat(kSection, "SPOT_X"), script->GetFloat(kSection, "SPOT_Y"));
  return Set(face, size, spot);
}

CRect Cursor::GetQuad(const CVector2& mouse) const {
  // The hot spot lands on the mouse: with the mouse at 100, 50 and a spot of 4, 2 the corner is at
  // 96, 48.
  const float left = mouse.x - spotX;
  const float top = mouse.y - spotY;
  return CRect(left, top, left + sizeX, top + sizeY);
}

void Cursor::Draw(float mouseX, float mouseY) const {
  vokApplication* application = GetApplication();
  IRenderer* renderer = application ? application->GetRenderer() : nullptr;
  if (!renderer) return;
  renderer->SetTexture(0, texture, -1.0);
  CVector2 mouse(mouseX, mouseY);
  // The position is converted in place to relative units, in which the size and spot are applied;
  // the two corners are converted back below for drawing.
  renderer->AbsToRel(mouse.x, mouse.y);
  const CRect quad = GetQuad(mouse);
  float x0 = quad.x;
  float y0 = quad.y;
  float x1 = quad.x + quad.w;
  float y1 = quad.y + quad.h;
  renderer->RelToAbs(x0, y0);
  renderer->RelToAbs(x1, y1);
  application->DrawStripQuad(x0, y0, x1, y1, kOpaqueWhite);
}
