#pragma once
// The frame skins of the window toolkit, read from frames.xml: bar frames (four edge bars and
// four corners), backgrounds, panes (a frame and a background for each of the four visual
// variants of a window) and scroll-bar skins. GfxServer owns every record; a record owns
// the textures it loaded, a pane only points at frames and backgrounds.
//
// Sizes are UI units (the virtual 1024 by 768 screen).

#include <cstdint>
#include <memory>
#include <vector>

#include "core/IRenderer.h"
#include "core/stringvok.h"

class XmlNode;

// The pane variants: the states a control draws itself in.
enum SkinVariant : int32_t { SKIN_OUT = 0, SKIN_DOWN = 1, SKIN_OVER = 2, SKIN_DISABLE = 3, SKIN_VARIANT_COUNT = 4 };

struct SkinFrame {
  // The texture slots in file order.
  enum Piece : int32_t {
    BAR_L = 0,
    BAR_T = 1,
    BAR_R = 2,
    BAR_B = 3,
    CORNER_TL = 4,
    CORNER_TR = 5,
    CORNER_BL = 6,
    CORNER_BR = 7,
    PIECE_COUNT = 8,
  };

  CStr name;
  rend::TexHandle textures[PIECE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Non-zero: bars tile along their length at the texture's own size; 0: they stretch.
  int32_t barRepeat = 0;
  int32_t barWidth = 0;
  int32_t cornerSize = 0;

  // Fills the record from an "Item" element; 0 (and nothing loaded) without a name.
  int Read(XmlNode* item);
  void Release();
  bool IsValid(Piece piece) const { return textures[piece] >= 0; }
};

struct SkinBackground {
  CStr name;
  int32_t bgRepeatU = 0;
  int32_t bgRepeatV = 0;
  rend::TexHandle texture = -1;

  int Read(XmlNode* item);
  void Release();
};

struct SkinPane {
  CStr name;
  SkinFrame* frames[SKIN_VARIANT_COUNT] = {};
  SkinBackground* backgrounds[SKIN_VARIANT_COUNT] = {};

  // Resolves the frame and background names against the loaded records (the last record of
  // a name wins); 0 without a name.
  int Read(XmlNode* item, const std::vector<std::unique_ptr<SkinBackground>>& backgroundList,
           const std::vector<std::unique_ptr<SkinFrame>>& frameList);
  // The variant's frame, else frame 0; null when neither exists.
  const SkinFrame* FrameFor(int32_t variant) const;
  // The variant's background when it has a texture, else background 0 when it has one.
  const SkinBackground* BackgroundFor(int32_t variant) const;
};

struct SkinScroll {
  // The texture slots: the track, the thumb and the two arrow buttons released and pressed.
  enum Piece : int32_t {
    BODY = 0,
    THUMB = 1,
    DOWN_UP = 2,
    DOWN_DOWN = 3,
    UP_UP = 4,
    UP_DOWN = 5,
    PIECE_COUNT = 6,
  };

  CStr name;
  rend::TexHandle textures[PIECE_COUNT] = {-1, -1, -1, -1, -1, -1};
  int32_t barWidth = 20;
  int32_t thumbHeight = 30;

  int Read(XmlNode* item);
  void Release();
};

// The renderer the skins load and draw with: the application's; null without one.
IRenderer* SkinRenderer();
