/*
 * Translates Direct3D texture formats into OpenGL ones through a table and moves pixels between
 * each level's CPU bytes and its OpenGL image. LockRect hands out the CPU bytes and UnlockRect
 * sends the whole level to OpenGL, unless the lock was read-only. MarkRendered reverses the flow:
 * the next lock first copies the drawn pixels back. Uploading and reading back use the same table
 * row, so the bytes keep one layout in both directions.
 */
#include "platform/d3d/Texture.h"

#include <algorithm>
#include <utility>

#include "platform/d3d/GlCommon.h"

namespace d3d {

namespace {

struct GlFormat {
  Format format;
  GLenum internal;
  GLenum layout;
  GLenum type;
  uint32_t bytes;  // per pixel, or per 4 x 4 block when compressed
  GLint swizzle[4];
};

constexpr GLint kRGBA[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
// Reads alpha as 1 whatever the stored bits hold, which the X formats need because their unused
// bits may contain anything.
constexpr GLint kRGB1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};

// One row per supported format; a format without a row is unsupported. Compressed rows leave
// layout and type at 0, since the compressed upload calls take only the internal format.
const GlFormat kFormats[] = {
    {FMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}},
    {FMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, {kRGB1[0], kRGB1[1], kRGB1[2], kRGB1[3]}},
    {FMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, {kRGB1[0], kRGB1[1], kRGB1[2], kRGB1[3]}},
    {FMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}},
    {FMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, {kRGB1[0], kRGB1[1], kRGB1[2], kRGB1[3]}},
    {FMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}},
    {FMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, {kRGB1[0], kRGB1[1], kRGB1[2], kRGB1[3]}},
    {FMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {FMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {FMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, {GL_RED, GL_RED, GL_RED, GL_GREEN}},
    {FMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}},
    {FMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}},
    {FMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, {kRGBA[0], kRGBA[1], kRGBA[2], kRGBA[3]}},
};

const GlFormat* Find(Format format) {
  for (const GlFormat& f : kFormats) {
    if (f.format == format) return &f;
  }
  return nullptr;
}

// Uploads bind on a unit of their own, so the stages' bindings stay as the device set them.
void BindForUpload(GLuint name) {
  // Unit 7 stays active afterwards, so code that binds a stage's texture has to select its own
  // unit first.
  glActiveTexture(GL_TEXTURE7);
  glBindTexture(GL_TEXTURE_2D, name);
}

}  // namespace

bool Texture::IsSupported(Format format) { return Find(format) != nullptr; }

Texture::Texture(Device& device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                 Pool pool)
    : Resource(device, pool), m_usage(usage), m_format(format) {
  // The lookup result is used without a null test: callers must pass only formats that IsSupported
  // accepts.
  const GlFormat& f = *Find(format);
  const bool compressed = IsCompressed(format);
  uint32_t w = std::max(width, 1u);
  uint32_t h = std::max(height, 1u);
  // Stops at the requested count or at 1 by 1, whichever comes first. With levels 0, an 8 by 2
  // texture gets 8x2, 4x1, 2x1 and 1x1.
  while (levels == 0 || m_levels.size() < levels) {
    // Compressed sizes round up to whole blocks: a DXT1 level 10 pixels wide has (10 + 3) / 4 = 3
    // blocks of 8 bytes, a pitch of 24.
    const uint32_t pitch = compressed ? ((w + 3) / 4) * f.bytes : w * f.bytes;
    const uint32_t rows = compressed ? (h + 3) / 4 : h;
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * rows);
    m_levels.push_back(Level{w, h, pitch, std::move(bytes), false, false, false});
    if (w == 1 && h == 1) break;
    w = std::max(w / 2, 1u);
    h = std::max(h / 2, 1u);
  }
  glGenTextures(1, &m_name);
  BindForUpload(m_name);
  // OpenGL otherwise expects a chain down to 1 by 1, and would treat a texture with fewer levels
  // as incomplete when sampling with mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels.size() - 1));
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
  // Rows are stored without padding. A 3-pixel row of 16-bit texels takes 6 bytes, but the default
  // alignment of 4 would make OpenGL step 8.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t i = 0; i < m_levels.size(); ++i) {
    const Level& l = m_levels[i];
    if (compressed) {
      glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), f.internal, static_cast<GLsizei>(l.width),
                             static_cast<GLsizei>(l.height), 0, static_cast<GLsizei>(l.bytes.size()), l.bytes.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(f.internal), static_cast<GLsizei>(l.width),
                   static_cast<GLsizei>(l.height), 0, f.layout, f.type, nullptr);
    }
  }
}

Texture::~Texture() { glDeleteTextures(1, &m_name); }

Result Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const {
  if (level >= m_levels.size() || !desc) return ERR_INVALIDCALL;
  desc->format = m_format;
  desc->Type = RTYPE_TEXTURE;
  desc->Usage = m_usage;
  desc->pool = GetPool();
  desc->Width = m_levels[level].width;
  desc->Height = m_levels[level].height;
  return OK;
}

Result Texture::LockRect(uint32_t level, int* pitch, void** bits, uint32_t flags) {
  // A level takes one lock at a time; a second one fails until UnlockRect.
  if (level >= m_levels.size() || !pitch || !bits || m_levels[level].locked) return ERR_INVALIDCALL;
  Level& l = m_levels[level];
  // Must come before the pointer is handed out, or the caller would see, and later upload, pixels
  // older than those drawn.
  if (l.rendered) ReadBack(level);
  l.locked = true;
  l.readOnly = (flags & LOCK_READONLY) != 0;
  *pitch = static_cast<int>(l.pitch);
  *bits = l.bytes.data();
  return OK;
}

Result Texture::UnlockRect(uint32_t level) {
  if (level >= m_levels.size() || !m_levels[level].locked) return ERR_INVALIDCALL;
  m_levels[level].locked = false;
  // A read-only lock leaves OpenGL's copy as it is, so anything written through its pointer isn't
  // uploaded.
  if (!m_levels[level].readOnly) Upload(level);
  return OK;
}

void Texture::MarkRendered(uint32_t level) {
  if (level < m_levels.size()) m_levels[level].rendered = true;
}

// Only formats the device can draw into are ever marked, and none of them is compressed.
void Texture::ReadBack(uint32_t level) {
  const GlFormat& f = *Find(m_format);
  Level& l = m_levels[level];
  // The bytes are current again after this copy, so later locks skip it until the level is marked
  // once more.
  l.rendered = false;
  BindForUpload(m_name);
  // Packs rows tightly to match the level's pitch; wider alignment could write past the end of the
  // bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), f.layout, f.type, l.bytes.data());
}

void Texture::Upload(uint32_t level) const {
  const GlFormat& f = *Find(m_format);
  const Level& l = m_levels[level];
  BindForUpload(m_name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (IsCompressed(m_format)) {
    // Replaces the whole level, so partial blocks at the edges of small levels are allowed.
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                              static_cast<GLsizei>(l.height), f.internal, static_cast<GLsizei>(l.bytes.size()),
                              l.bytes.data());
    return;
  }
  glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                  static_cast<GLsizei>(l.height), f.layout, f.type, l.bytes.data());
}

}  // namespace d3d
