#pragma once
// SpritesServer: the item server of ground sprites, textures laid flat onto the terrain around
// a point (scorch traces, rune circles, shadows of effects). Its items are the textures; the
// sprite nodes carry colour, spin, animation phase and blend mode, and each sprite is drawn
// through the ground's projected-texture routine.

#include <cstdint>
#include <vector>

#include "core/CVector.h"
#include "engine/items/DrawnItemServer.h"
#include "engine/scene/NodeRecords.h"

enum SpriteMode : int32_t {
  SPRITE_MULTIPLY = 0,  // darkens the ground by the texture
  SPRITE_ADD = 1,       // adds the texture's light
  SPRITE_ALPHA = 2,     // blends by alpha and switches the alpha test on until the batch ends
};

class SpritesServer final : public DrawnItemServer {
 public:
  SpritesServer();
  ~SpritesServer() override;

  // Releases every texture and removes all items; 1.
  int Done() override;
  // The index of an item of that name if there is one; else the texture of a "file:" source,
  // kept also when it cannot be loaded. -1 for other protocols.
  int AddItem(const char* source, const char* name) override;
  int GetInstanceProperty(int item, int id, void* record) override;
  int SaveToXml() override;

 private:
  void BeginBatch(IRenderer& renderer) override;
  void EndBatch(IRenderer& renderer) override;
  // A sprite for a SpriteRenderRecord (engine/scene/NodeRecords.h).
  int DrawItem(IRenderer& renderer, int item, const void* record) override;
  void ReleaseItems();
};
