// fontatlas: draws typefaces into the glyph pages of the sample fonts and writes the fonts
// list and the character dictionary beside them.
//
//   fontatlas OUTDIR [--prefix=TEXT] [--ansi=PAGE] [--dict-page=PAGE] [--dict-charset=TEXT]
//             [--dict-chars=UTF8] --font=NAME:FACE:HEIGHT:WxH ...
//
// The glyph lists follow the dictionary the game builds: the 224 characters of the bytes 32
// to 255 of the ANSI page, then the dictionary file's characters. The sample data comes from
//   fontatlas data/if/fonts --prefix='data\if\fonts\' --ansi=windows-1251
//     --dict-page=windows-1252 --dict-chars='ÀÂÄÇÈÉÊËÎÏÑÔÖÙÛÜßàâäçèéêëîïñôöùûüÿ'
//     --font='Default:DejaVu Sans:12:256x256' --font='Default:DejaVu Sans:20:512x256'

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "platform/font/TypeFace.h"
#include "tools/common/FileReplace.h"
#include "tools/fontatlas/AtlasFiles.h"
#include "tools/fontatlas/GlyphAtlas.h"

namespace {

// One --font argument taken apart. ParseFont accepts it only with a name and with a height and
// page sides above zero.
struct FontRequest {
  std::string name;
  std::string face;
  float height = 0.0f;
  int pageWidth = 0;
  int pageHeight = 0;
};

// The values here stand for options that are not given; outDir and at least one font must come
// from the command line.
struct Options {
  std::string outDir;
  std::string prefix;
  std::string ansi = "windows-1251";
  std::string dictPage = "windows-1252";
  std::string dictCharSet = "ANSI_CHARSET";
  std::string dictChars;
  std::vector<FontRequest> fonts;
};

// Splits at the first three colons. A failed search hands npos on to the next, so one test covers
// all three. In "Default:DejaVu Sans:12:256x256" the colons are at 7, 19 and 22, and the face is
// the 19 - 7 - 1 = 11 characters from 8 on.
bool ParseFont(const std::string& text, FontRequest& out) {
  const size_t first = text.find(':');
  const size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  const size_t third = second == std::string::npos ? second : text.find(':', second + 1);
  if (third == std::string::npos) return false;
  out.name = text.substr(0, first);
  out.face = text.substr(first + 1, second - first - 1);
  // Reading stops at the next colon. Text that is no number gives 0, which the height test below
  // turns down.
  out.height = std::strtof(text.c_str() + second + 1, nullptr);
  return std::sscanf(text.c_str() + third + 1, "%dx%d", &out.pageWidth, &out.pageHeight) == 2 && !out.name.empty() &&
         out.height > 0.0f && out.pageWidth > 0 && out.pageHeight > 0;
}

// Leaves out alone unless arg begins with the key, so ParseOptions can try key after key. The
// equals sign is part of the match; without it --dict-charset would also pass for dict-chars. An
// empty value still counts as taken.
bool TakeValue(const std::string& arg, const char* key, std::string& out) {
  const std::string prefix = std::string("--") + key + "=";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  out = arg.substr(prefix.size());
  return true;
}

// The first argument is the output folder whatever it looks like. A repeated option keeps its last
// value, while each --font adds one more request. Having no font at all is a failure too, and main
// answers with the usage text.
bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.outDir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string font;
    if (TakeValue(arg, "prefix", options.prefix) || TakeValue(arg, "ansi", options.ansi) ||
        TakeValue(arg, "dict-page", options.dictPage) || TakeValue(arg, "dict-charset", options.dictCharSet) ||
        TakeValue(arg, "dict-chars", options.dictChars)) {
      continue;
    }
    FontRequest request;
    if (!TakeValue(arg, "font", font) || !ParseFont(font, request)) {
      std::fprintf(stderr, "fontatlas: bad argument %s\n", arg.c_str());
      return false;
    }
    options.fonts.push_back(request);
  }
  return !options.fonts.empty();
}

// Empty when a byte is not text of the page: the dictionary must list real characters.
std::u16string ToWide(plat::CodePage page, const std::string& bytes) {
  if (bytes.empty()) return std::u16string();
  bool undefined = false;
  // The first call has no buffer and only counts the units; the second fills a string of exactly
  // that size and must return the same count.
  const int units = plat::MultiByteToWide(page, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0, &undefined);
  std::u16string wide(static_cast<size_t>(units > 0 ? units : 0), u'\0');
  if (units <= 0 || undefined ||
      plat::MultiByteToWide(page, bytes.data(), static_cast<int>(bytes.size()), wide.data(), units) != units) {
    return std::u16string();
  }
  return wide;
}

// Empty when a character does not fit the page.
std::string ToBytes(plat::CodePage page, const std::u16string& wide) {
  if (wide.empty()) return std::string();
  bool lacking = false;
  const int bytes = plat::WideToMultiByte(page, wide.data(), static_cast<int>(wide.size()), nullptr, 0, &lacking);
  std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  // A character the page lacks stops the work before the second call, so no replacement character
  // can slip into the dictionary.
  if (bytes <= 0 || lacking ||
      plat::WideToMultiByte(page, wide.data(), static_cast<int>(wide.size()), out.data(), bytes) != bytes) {
    return std::string();
  }
  return out;
}

// The dictionary's first 224 characters; a byte the page leaves undefined keeps its value.
std::u16string AnsiChars() {
  std::u16string chars;
  for (int code = 32; code <= 255; ++code) {
    const char byte = static_cast<char>(code);
    char16_t wide[2] = {};
    bool undefined = false;
    // Goes through CP_ACP, so main has to set the ANSI page before calling this. In windows-1251
    // byte 192 becomes U+0410, while the undefined byte 152 stays 152. Every byte adds exactly one
    // character, which keeps the count at 224.
    const bool converted = plat::MultiByteToWide(plat::CP_ACP, &byte, 1, wide, 2, &undefined) == 1 && !undefined;
    chars += converted ? wide[0] : static_cast<char16_t>(code);
  }
  return chars;
}

std::string LowerName(const std::string& name) {
  std::string out;
  // Changes A to Z only, so the bytes of other letters pass through and the result does not depend
  // on the locale.
  for (char c : name) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// Takes one request from typeface to atlas to page files. The item is set only once every page is
// written; a failure partway leaves the pages already written in the folder.
bool WriteFont(const Options& options, const FontRequest& request, const std::u16string& chars, std::string& item) {
  plat::TypeFace face;
  if (!face.Open(request.face.c_str(), plat::TypeFace::EmPixelsForHeight(request.height), false, false)) {
    std::fprintf(stderr, "fontatlas: cannot open face %s\n", request.face.c_str());
    return false;
  }
  fontatlas::Atlas atlas;
  std::string error;
  if (!fontatlas::BuildAtlas(face, chars, request.pageWidth, request.pageHeight, atlas, error)) {
    std::fprintf(stderr, "fontatlas: %s %g: %s\n", request.name.c_str(), static_cast<double>(request.height), error.c_str());
    return false;
  }
  std::vector<std::string> files;
  for (size_t page = 0; page < atlas.pages.size(); ++page) {
    // The height is cut to a whole number: Default at 12 gives default_12_0.tga. Requests whose
    // lower-case name and cut height agree would write to the same files.
    const std::string file = LowerName(request.name) + "_" + std::to_string(static_cast<int>(request.height)) + "_" +
                             std::to_string(page) + ".tga";
    if (!toolfiles::WriteFileReplacing(options.outDir + "/" + file, fontatlas::TgaOfPage(atlas.pages[page]))) {
      std::fprintf(stderr, "fontatlas: cannot write %s\n", file.c_str());
      return false;
    }
    // Added in page order, so a file's place in the list equals the page number in the glyph
    // records. The list names it with the prefix in place of the output folder.
    files.push_back(options.prefix + file);
  }
  item = fontatlas::FontItem(request.name, request.height, files, atlas);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: fontatlas OUTDIR [--prefix=TEXT] [--ansi=PAGE] [--dict-page=PAGE] "
                         "[--dict-charset=TEXT] [--dict-chars=UTF8] --font=NAME:FACE:HEIGHT:WxH ...\n");
    // Bad arguments return 2; failures of the work itself return 1.
    return 2;
  }
  if (!plat::SetAnsiCodePage(options.ansi.c_str())) {
    std::fprintf(stderr, "fontatlas: unknown code page %s\n", options.ansi.c_str());
    return 1;
  }
  const std::u16string extra = ToWide(plat::CP_UTF8, options.dictChars);
  const std::string dictBytes = ToBytes(plat::CodePageNumber(options.dictPage.c_str()), extra);
  // Both conversions report failure as an empty string, so an empty result counts as an error only
  // if characters were asked for. Malformed UTF-8 ends up here too.
  if (!options.dictChars.empty() && dictBytes.empty()) {
    std::fprintf(stderr, "fontatlas: the dictionary characters do not fit %s\n", options.dictPage.c_str());
    return 1;
  }
  // Every font gets this same list, so the n-th glyph stands for the same character in each Item.
  // Extra characters already in the ANSI part do no harm, as BuildAtlas reuses their cells.
  const std::u16string chars = AnsiChars() + extra;
  std::vector<std::string> items;
  for (const FontRequest& request : options.fonts) {
    std::string item;
    if (!WriteFont(options, request, chars, item)) return 1;
    items.push_back(item);
  }
  // Written after all the pages, so a font that fails leaves the old lists in place. Both writes
  // are tried before either result is checked.
  const bool listWritten = toolfiles::WriteFileReplacing(options.outDir + "/fonts.xml", fontatlas::FontsList(items));
  const bool dictWritten = toolfiles::WriteFileReplacing(
      options.outDir + "/charDictionary.xml", fontatlas::DictionaryFile(options.dictPage, options.dictCharSet, dictBytes));
  if (!listWritten || !dictWritten) {
    std::fprintf(stderr, "fontatlas: cannot write the lists into %s\n", options.outDir.c_str());
    return 1;
  }
  return 0;
}
