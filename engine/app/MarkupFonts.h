#pragma once
// Which font markup text is measured and drawn with: the UI server's current font, a font
// named by handle, or the hieroglyphic font for texts marked with an unescaped "$" while the
// configuration value forceHieroglyphicFont is on.

#include <cstdint>
#include <string_view>

class Font;

namespace markup {

// forceHieroglyphicFont is on.
bool HieroglyphicForced();
// Makes the hieroglyphic font current; the current font stays when there is none.
void SelectHieroglyphicFont();
// Null without a UI server or a current font.
Font* CurrentFont();
// The font a measure of text uses: the hieroglyphic font when the text needs it and it is
// forced (the current font when the hieroglyphic one cannot be had), else the current font
// for handle -1, else the font at handle.
Font* MeasuringFont(std::u16string_view text, int32_t handle);

}  // namespace markup
