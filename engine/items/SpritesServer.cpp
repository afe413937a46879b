/*
 * Keeps textures as items and projects them onto the ground for sprite nodes. BeginBatch sets the
 * states shared by the batch, DrawItem changes blending by the sprite's mode, and EndBatch
 * restores what was pushed. The texture handle travels as the item's payload, from AddItem to
 * DrawItem and ReleaseItems.
 */
#include "engine/items/SpritesServer.h"

#include "core/EngineCfg.h"
#include "core/IRenderer.h"
#include "core/Kernel.h"
#include "engine/items/ItemServerHost.h"
#include "engine/scene/SceneGround.h"

namespace {

// Blend mode 91: source factor DESTCOLOR, destination ZERO (see rend::BlendMode).
constexpr auto kMultiplyBlend = static_cast<rend::BlendMode>(91);
constexpr auto kAddBlend = static_cast<rend::BlendMode>(15);
constexpr unsigned kClampAddress = 3;
// A sprite's texture covers 1.5 times the node's scaled extent.
constexpr float kSpriteSpread = 1.5f;

rend::TexHandle TextureOf(const DataServerItem& item) { return static_cast<rend::TexHandle>(item.payload); }

}  // namespace

SpritesServer::SpritesServer() : DrawnItemServer("sprites") {}

// The payloads are plain numbers, so clearing the list alone would not release the textures. After
// Done the list is empty and this finds nothing to release.
SpritesServer::~SpritesServer() { ReleaseItems(); }

int SpritesServer::Done() {
  DataServer::Done();
  ReleaseItems();
  return 1;
}

int SpritesServer::AddItem(const char* source, const char* name) {
  const int existing = GetItemByName(name);
  if (existing != -1) return existing;
  CStr path;
  if (!FileSourcePath(source, path)) return -1;
  // Without a renderer the item is still added, with an invalid handle, so its name gets an index;
  // ReleaseItems skips such handles.
  rend::TexHandle texture = rend::INVALID_HANDLE;
  if (IRenderer* renderer = ItemRenderer()) {
    texture = renderer->AddTexture(path, 0);
    // Clamping on both axes keeps the image from tiling where the projection reaches past its
    // edges.
    renderer->SetTextureParameter(texture, rend::TP_ADDRESS_U, kClampAddress);
    renderer->SetTextureParameter(texture, rend::TP_ADDRESS_V, kClampAddress);
  }
  return AppendFileItem(path, name, texture);
}

int SpritesServer::GetInstanceProperty(int, int, void*) { return 0; }

int SpritesServer::SaveToXml() { return 1; }

void SpritesServer::ReleaseItems() {
  IRenderer* renderer = ItemRenderer();
  for (DataServerItem& item : m_items) {
    rend::TexHandle texture = TextureOf(item);
    if (renderer && texture != rend::INVALID_HANDLE) renderer->ReleaseTexture(texture);
  }
  m_items.clear();
}

// The two pushes here are undone by the pops in EndBatch, in reverse order, so the calls must come
// in pairs. Sprites are tested against depth but do not write it, and the less-or-equal test lets
// them pass at the same depth as the ground they lie on.
void SpritesServer::BeginBatch(IRenderer& renderer) {
  renderer.PushZbState(rend::ZB_READONLY);
  renderer.PushZFunc(rend::CMP_LESSEQUAL);
  renderer.SetCull(rend::CULL_CCW, false);
  renderer.SetTexture(1, rend::INVALID_HANDLE, -1.0);
  renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
  renderer.SetStageState(0, rend::BM_ALPHA_CHANNEL, rend::TS_TEXTURE);
  renderer.SetStageState(1, rend::BM_COLOR_CHANNEL, rend::TS_DISABLE);
  renderer.SetStageState(1, rend::BM_ALPHA_CHANNEL, rend::TS_DISABLE);
  renderer.SetAlphaTest(g_Kernel->GetEngineCfg().m_alphaTestWorld.GetInt());
  renderer.SetBlend(kMultiplyBlend, false);
  renderer.MatMul(CMatrix());
}

void SpritesServer::EndBatch(IRenderer& renderer) {
  renderer.PopZFunc();
  renderer.PopZbState();
  renderer.SetAlphaTest(0);
  renderer.SetBlend(rend::BM_OFF, false);
}

int SpritesServer::DrawItem(IRenderer& renderer, int item, const void* record) {
  const auto& sprite = *static_cast<const SpriteRenderRecord*>(record);
  if (!sprite.position) return 0;
  // Blend and stage states persist between sprites, so each known mode sets both. An unknown mode
  // draws with whatever the previous sprite or BeginBatch left.
  switch (sprite.mode) {
    case SPRITE_MULTIPLY:
      renderer.SetBlend(kMultiplyBlend, false);
      // Signed add gives texture + colour - 0.5: a texel of 0.8 with a colour of 0.5 stays 0.8,
      // and the ground is multiplied by that.
      renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_ADDSIGNED);
      break;
    case SPRITE_ADD:
      renderer.SetBlend(kAddBlend, false);
      renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
      break;
    case SPRITE_ALPHA:
      renderer.SetBlend(rend::BM_ALPHA, false);
      renderer.SetStageState(0, rend::BM_COLOR_CHANNEL, rend::TS_MODULATE);
      renderer.SetAlphaTest(1);
      break;
    default:
      break;
  }
  // A sprite of size 4 by 2 covers 6 by 3; the height is unused and stays 0.
  const CVector size(kSpriteSpread * sprite.sizeX, kSpriteSpread * sprite.sizeY, 0.0f);
  renderer.SetTexture(0, TextureOf(m_items[static_cast<std::size_t>(item)]), sprite.phase);
  DrawGroundProjectedTexture(sprite.colour, *sprite.position, size, sprite.angle);
  return 1;
}
