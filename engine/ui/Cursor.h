#pragma once
// Cursor: one mouse pointer image, a textured quad drawn over everything else. It holds a
// texture, the quad's size and the hot spot (the point of the image that sits on the mouse
// position), all in UI units. Cursors come from small INI-style scripts:
//
//   <Ini><Section name="CURSOR">
//     <Key name="FACE">data\cursors\arrow.tga</Key>
//     <Key name="SIZE_X">32</Key> <Key name="SIZE_Y">32</Key>
//     <Key name="SPOT_X">2</Key> <Key name="SPOT_Y">2</Key>
//   </Section></Ini>
//
// Each cursor holds its own reference on its texture: copies are made with Assign, which adds
// a reference, and every cursor gives its reference back with Release (or when destroyed).

#include "core/CRect.h"
#include "core/CVector.h"
#include "core/IRenderer.h"
#include "core/stringvok.h"

class Cursor {
 public:
  Cursor() = default;
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // Copies other's fields and takes a texture reference of its own.
  Cursor& Assign(const Cursor& other);
  // Gives the texture reference back (when the renderer still exists).
  void Release();
  // Loads face (clamped both ways) and stores the size and hot spot; 1. A texture held
  // before is not released.
  int Set(const CStr& face, const CVector2& size, const CVector2& spot);
  // Reads a cursor script; 1 when it was opened and applied, 0 (logged, cursor unchanged)
  // when it cannot be opened or parsed.
  int Load(const CStr& path);

  // The quad drawn for a mouse position, both in UI units: the hot spot on the mouse.
  CRect GetQuad(const CVector2& mouse) const;
  // Draws the quad in opaque white for a mouse position in pixels, with the cursor's texture
  // on stage 0. The caller sets the blend and stage states.
  void Draw(float mouseX, float mouseY) const;

  rend::TexHandle texture = -1;
  float sizeX = 0.0f;
  float sizeY = 0.0f;
  float spotX = 0.0f;
  float spotY = 0.0f;
};
