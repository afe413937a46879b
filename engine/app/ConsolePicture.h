#pragma once
// ConsolePicture: the console's texts kept as a picture, so that a frame whose texts did not
// change costs one textured rectangle instead of thousands of glyph triangles.
//
// The host records what the console draws inside a text bracket (Record) and puts it on the
// screen at the bracket's end (End). When the kept picture holds the first texts of the
// bracket in the same font and screen size, the picture is laid over the screen and the rest
// is drawn as texts. Otherwise the texts are painted into render targets first; the painted
// part is what this bracket shares with the one before (the lines and the banner stay, the
// input line and the blinking cursor come and go), all of it when that is less than half.
//
// The picture holds what the texts would add to the screen, premultiplied: colour painted
// with the texts' own blending and coverage with (one, 1 - source alpha), each in a pass of
// its own through the colour-write mask. Laid over the screen with (one, 1 - source alpha)
// it gives what the texts would have given drawn one by one.
//
// The render targets are square tiles of kTileSide pixels laid over the screen from its top
// left corner: the renderer's targets are square, each power-of-two side sharing one depth
// surface, and no larger than 1023 pixels. Only the tiles the texts reach are painted and laid.
// When a tile cannot be made or drawn into, the texts are drawn directly, with one line in the
// log, until the next device reset. A reset loses the tiles' contents (Forget).

#include <cstdint>
#include <string>
#include <vector>

#include "core/IRenderer.h"
#include "core/stringW.h"

class vokApplication;

class ConsolePicture {
 public:
  static constexpr int32_t kTileSide = 512;

  // Off: every bracket is drawn as texts (for comparison and debugging).
  void SetEnabled(bool enabled);
  void Begin();
  void Record(float x, float y, uint32_t colour, const CStrW& text);
  // The texts recorded from now to End are drawn every frame, never kept.
  void MarkLive() { m_now.liveFrom = m_now.texts.size(); }
  void End(vokApplication& app);
  // The tiles' contents are gone; a failed tile may be tried again.
  void Forget();
  // Gives the tiles back to the renderer they were made on, if it is still app's.
  void Release(vokApplication* app);

  // Brackets painted into the tiles so far.
  uint64_t Paintings() const { return m_paintings; }

 private:
  struct Text {
    float x;
    float y;
    uint32_t colour;
    uint32_t offset;
    uint32_t length;
    bool operator==(const Text&) const = default;
  };
  // A bracket's texts, their characters one after another, with what they were drawn for.
  struct Recording {
    const void* font = nullptr;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    std::vector<Text> texts;
    std::u16string chars;
    void Clear();
    bool SameScreen(const Recording& other) const;
    // How many of the first texts the two share.
    size_t CommonPrefix(const Recording& other) const;
    void CopyPrefix(const Recording& from, size_t count);
    // Texts from this one on change with typing and the time: they are never kept.
    size_t liveFrom = SIZE_MAX;
  };
  // A render target and the screen pixel of its top left texel.
  struct Tile {
    rend::TexHandle texture = rend::INVALID_HANDLE;
    int32_t left = 0;
    int32_t top = 0;
  };

  bool Usable(vokApplication& app) const;
  bool MakeTiles(IRenderer& renderer);
  void DropTiles(IRenderer* renderer);
  bool Paint(vokApplication& app, size_t count);
  bool Reached(const Tile& tile) const;
  bool PaintTile(vokApplication& app, const Tile& tile);
  void PaintPass(vokApplication& app, const Tile& tile, unsigned int writeMask, rend::BlendMode blend);
  void Lay(vokApplication& app);
  void DrawTexts(vokApplication& app, const Recording& recording, size_t first, const Tile* tile);
  void Fail(const char* what);

  bool m_enabled = true;
  bool m_failed = false;
  bool m_loggedFailure = false;
  Recording m_now;
  Recording m_previous;
  Recording m_kept;
  bool m_keptValid = false;
  // The rows of the screen the kept texts can reach.
  int32_t m_top = 0;
  int32_t m_bottom = 0;
  IRenderer* m_owner = nullptr;
  // The screen size the tiles cover.
  uint32_t m_tiledWidth = 0;
  uint32_t m_tiledHeight = 0;
  std::vector<Tile> m_tiles;
  uint64_t m_paintings = 0;
};
