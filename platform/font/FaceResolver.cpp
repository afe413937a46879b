#include "platform/font/FaceResolver.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <memory>

namespace plat {

namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans";

struct StandIn {
  const char* windowsName;
  const char* family;
};

// The console's fixed-pitch face.
constexpr StandIn kStandIns[] = {
    {"Lucida Console", "DejaVu Sans Mono"},
};

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};

// fontconfig's best match for the family and style; null when it has none.
FcPattern* MatchFamily(const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

std::string MatchedFamily(FcPattern* match) {
  FcChar8* family = nullptr;
  if (FcPatternGetString(match, FC_FAMILY, 0, &family) != FcResultMatch || !family) return std::string();
  return reinterpret_cast<const char*>(family);
}

bool FillResolved(FcPattern* match, ResolvedFace& out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  out.filePath = reinterpret_cast<const char*>(file);
  int index = 0;
  out.faceIndex = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
  out.bold = weight >= FC_WEIGHT_BOLD;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(match, FC_SLANT, 0, &slant);
  out.italic = slant != FC_SLANT_ROMAN;
  return true;
}

}  // namespace

std::string StandInFamily(const std::string& faceName) {
  for (const StandIn& standIn : kStandIns) {
    if (EqualIgnoringCase(faceName, standIn.windowsName)) return standIn.family;
  }
  return faceName;
}

bool ResolveFace(const std::string& faceName, bool bold, bool italic, ResolvedFace& out) {
  if (!FcInit()) return false;
  const std::string family = StandInFamily(faceName);
  std::unique_ptr<FcPattern, PatternDeleter> match(MatchFamily(family, bold, italic));
  if (match && EqualIgnoringCase(MatchedFamily(match.get()), family)) return FillResolved(match.get(), out);
  // fontconfig's substitute for an unknown family depends on the system's configuration;
  // the fixed fallback keeps the glyph pages the same from machine to machine.
  std::unique_ptr<FcPattern, PatternDeleter> fallback(MatchFamily(kFallbackFamily, bold, italic));
  if (fallback && FillResolved(fallback.get(), out)) return true;
  return match && FillResolved(match.get(), out);
}

}  // namespace plat

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a block while it parses the system configuration, once per process;
// without this every program that builds a GDI font would end with a leak report. D-Bus, which
// SDL opens for a window on an X display, does the same; the suppressions of a program live in
// one place, and every program with a window builds fonts.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif
