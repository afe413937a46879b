#pragma once
// SkyBox: the level's environment around the camera. Five sky faces (no bottom) turning slowly
// about the vertical, five backdrop faces (no top) with alpha-tested edges in front of them,
// a fan of the animated cloud layer at a quarter of the box's height, and the depth guard:
// six quads written into the depth buffer only, so that nothing beyond the view distance or
// outside the level is drawn over the sky afterwards.
//
// The world owns one while a level is loaded: Load with the level's environment, FillSkyBuffer
// and DrawSky at the start of every frame, DrawDepthGuard before the terrain, Release with the
// level. The cloud animator it owns is advanced by the world once per frame.

#include <cstdint>
#include <memory>

#include "core/CVector.h"
#include "core/IRenderer.h"
#include "engine/scene/CloudAnimator.h"
#include "engine/scene/vokLevel.h"

class vokApplication;

class SkyBox {
 public:
  static constexpr int kSkyVertices = 50;
  static constexpr int kWrittenVertices = 46;
  static constexpr int kGuardVertices = 25;
  static constexpr uint32_t kInitialSkyColour = 0x40FFFFFFu;

  // Vertex type 0: position, colour, one pair of texture coordinates.
  struct SkyVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  // Vertex type 3: position and colour.
  struct GuardVertex {
    float x, y, z;
    uint32_t colour;
  };

  explicit SkyBox(vokApplication* application);
  ~SkyBox();
  SkyBox(const SkyBox&) = delete;
  SkyBox& operator=(const SkyBox&) = delete;

  // The twelve environment textures the level names (an empty name gives none), the cloud
  // animator and the sky buffer; always 1.
  int Load(const vokLevel& level);
  // Gives back everything Load made.
  void Release();

  // Writes the 46 vertices of the faces and the cloud fan in the colour, for a level of
  // levelSize cells per side.
  void FillSkyBuffer(uint32_t colour, int32_t levelSize);
  // The sky, the backdrop (sky type 0) and the clouds (when the level shows them) around the
  // camera; gameSeconds turns the sky and moves the clouds. Always 1.
  int DrawSky(const vokLevel& level, double gameSeconds);
  // The guard walls for the view distance in cells (of the previous frame) and the level size.
  void DrawDepthGuard(int32_t viewCells, int32_t levelSize);

  // The faces and the fan: c = (levelSize + 2) x 320.
  static void WriteSkyVertices(SkyVertex* out, uint32_t colour, int32_t levelSize);
  // The 24 guard corners: the far wall across the view direction at the view distance, the
  // ceiling and the four sides of the level.
  static void WriteGuardVertices(GuardVertex* out, const CVector& camera, const CVector& forward, int32_t viewCells,
                                 int32_t levelSize);

  CloudAnimator* GetClouds() const { return m_clouds.get(); }
  rend::TexHandle GetEnvTexture(int index) const { return m_envTextures[index]; }
  rend::VbHandle GetSkyVb() const { return m_skyVb; }
  uint32_t GetSkyColour() const { return m_skyColour; }

 private:
  void DrawFaces(const int (&faces)[5][2]);

  vokApplication* m_application;
  IRenderer* m_renderer;
  rend::TexHandle m_envTextures[ENV_TEXTURE_COUNT];
  rend::VbHandle m_skyVb = rend::INVALID_HANDLE;
  uint32_t m_skyColour = kInitialSkyColour;
  std::unique_ptr<CloudAnimator> m_clouds;
};
