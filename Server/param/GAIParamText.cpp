// GAIParam's text forms: writing, reading back by kind, guessing the kind of a text, XML.
#include "Server/param/GAIParam.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

#include "Server/param/ListText.h"
#include "core/XmlDocument.h"

namespace {

// Indexed by GAIParamKind, so the order must follow the enum. KindFromName matches these texts
// exactly, so a changed spelling would make values saved under the old one load as UNDEFINE.
constexpr const char* kKindNames[] = {
    "GAIPARAM_UNDEFINE", "GAIPARAM_VECTOR",    "GAIPARAM_ID",    "GAIPARAM_FLOAT",      "GAIPARAM_STRING",
    "GAIPARAM_NUM_LIST", "GAIPARAM_NAME_LIST", "GAIPARAM_RANGE", "GAIPARAM_REPOSITORY",
};
// The blank is a separator, so a name containing one falls apart into several tokens. The minus
// sign and the point are not, so "-1.5" stays whole.
constexpr std::string_view kTokenSeparators = "(), ;";

constexpr const char* kTypeAttribute = "GAIParam_Type";
constexpr const char* kValueAttribute = "GAIParam_Value";

// Sized to the result: "%.3f" of a large float runs to some 45 characters.
CStr Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
CStr Printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  // The first vsnprintf consumes args, so the second pass needs its own copy taken beforehand.
  va_list again;
  va_copy(again, args);
  // Measures without writing. The length leaves out the terminator, and a negative result, meaning
  // a formatting error, ends as an empty text.
  int length = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  // The extra byte is the terminator that std::string already keeps behind its last character.
  std::vsnprintf(text.data(), text.size() + 1, fmt, again);
  va_end(again);
  return CStr(text.c_str());
}

// Callers look at the first character only, so "3axe" counts as a number and is never looked up as
// a name.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Tokens that read as numbers; a lone "-" counts too and reads as 0.
bool IsNumericToken(const CStr& token) { return IsDigit(token[0]) || token[0] == '-'; }

// Strips spaces but not tabs: "  a b " becomes "a b", and a piece of blanks alone becomes empty.
std::string_view TrimBlanks(std::string_view piece) {
  std::size_t first = piece.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = piece.find_last_not_of(' ');
  return piece.substr(first, last - first + 1);
}

}  // namespace

const char* GAIParam::KindName(uint32_t kind) {
  if (kind > GAIPARAM_REPOSITORY) return kKindNames[GAIPARAM_UNDEFINE];
  return kKindNames[kind];
}

GAIParamKind GAIParam::KindFromName(const char* name) {
  // A missing XML attribute arrives as null and is treated like an unknown name.
  if (!name) return GAIPARAM_UNDEFINE;
  for (uint32_t kind = 0; kind <= GAIPARAM_REPOSITORY; ++kind) {
    if (std::string_view(name) == kKindNames[kind]) return static_cast<GAIParamKind>(kind);
  }
  return GAIPARAM_UNDEFINE;
}

std::vector<CStr> GAIParam::SplitTokens(const CStr& text) {
  std::vector<CStr> tokens;
  std::string_view all(text.c_str());
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find_first_of(kTokenSeparators, pos);
    if (end == std::string_view::npos) end = all.size();
    // Two separators in a row leave end equal to pos and add nothing, so "(1, 2);3" gives "1", "2"
    // and "3". Tokens are therefore never empty, and callers may look at token[0].
    if (end > pos) tokens.emplace_back(std::string(all.substr(pos, end - pos)).c_str());
    pos = end + 1;
  }
  return tokens;
}

// Floats are written with three decimals, so 1.23456 becomes "1.235" and finer digits do not
// survive a save. A RANGE is written as its two bounds; no number is drawn.
CStr GAIParam::ToString() const {
  switch (m_kind) {
    case GAIPARAM_VECTOR:
      return Printf("(%.3f,%.3f,%.3f)", static_cast<double>(m_value.f[0]), static_cast<double>(m_value.f[1]),
                    static_cast<double>(m_value.f[2]));
    case GAIPARAM_ID:
      // Unsigned: -1 is written 4294967295, which reads back as the same 32 bits.
      return Printf("%u", static_cast<uint32_t>(m_value.id));
    case GAIPARAM_FLOAT:
      return Printf("%.3f", static_cast<double>(m_value.f[0]));
    case GAIPARAM_STRING:
      return m_value.text ? *m_value.text : CStr();
    case GAIPARAM_NUM_LIST:
      return m_value.nums ? FormatIntList(*m_value.nums) : CStr();
    case GAIPARAM_NAME_LIST: {
      std::string text;
      if (!m_value.names) return CStr();
      for (const CStr& name : *m_value.names) text.append(name.c_str()).append(" ");
      // Removes the blank left after the last name.
      if (!text.empty()) text.pop_back();
      return CStr(text.c_str());
    }
    case GAIPARAM_RANGE:
      return Printf("(%.3f,%.3f)", static_cast<double>(m_value.f[0]), static_cast<double>(m_value.f[1]));
    case GAIPARAM_REPOSITORY:
      return m_value.repository ? RepositoryText(*m_value.repository) : CStr();
    default:
      return CStr();
  }
}

// "name, amount; name, amount"; an item without a model is written "-1, amount" and is
// dropped when the text is read back.
CStr GAIParam::RepositoryText(const Repository& repository) const {
  std::string text;
  for (int32_t i = 0; i < repository.GetSize(); ++i) {
    RepositoryItem item = repository.GetItem(i);
    text += item.ModelNum == -1 ? std::string("-1") : NameOfModel(static_cast<uint32_t>(item.ModelNum)).c_str();
    text += ", " + std::to_string(item.Amount) + "; ";
  }
  // Cuts the final "; ". Two axes and an empty item of amount 1 give "axe, 2; -1, 1".
  if (text.size() > 2) text.resize(text.size() - 2);
  return CStr(text.c_str());
}

int32_t GAIParam::ReadId(const CStr& text) const { return TextToInt32(text.c_str()); }

float GAIParam::ReadFloat(const CStr& text) const { return TextToFloat(text.c_str()); }

CVector GAIParam::ReadVector(const CStr& text) const {
  std::vector<CStr> tokens = SplitTokens(text);
  // Missing components are 0 and surplus tokens are ignored: "(4,5)" reads as (4, 5, 0). Reading a
  // RANGE uses the first two.
  auto component = [&](std::size_t i) { return i < tokens.size() ? TextToFloat(tokens[i].c_str()) : 0.0f; };
  return CVector(component(0), component(1), component(2));
}

std::vector<int32_t> GAIParam::ReadNumList(const CStr& text) const {
  std::vector<int32_t> numbers;
  for (const CStr& token : SplitTokens(text)) {
    // A leading minus counts as a number here, unlike in ReadNameList, so "-1" gives -1 without a
    // lookup, while "12 axe" gives 12 and whatever number axe resolves to.
    numbers.push_back(IsNumericToken(token) ? TextToInt32(token.c_str()) : NumOfModel(token));
  }
  return numbers;
}

// Only a leading digit makes a number here, so the token -1 stays a name.
std::vector<CStr> GAIParam::ReadNameList(const CStr& text) const {
  std::vector<CStr> names;
  for (const CStr& token : SplitTokens(text)) {
    // Numbers turn into model names, so a list may mix both: "7 axe" gives the name of model 7
    // followed by axe.
    names.push_back(IsDigit(token[0]) ? NameOfModel(static_cast<uint32_t>(TextToInt32(token.c_str()))) : token);
  }
  return names;
}

Repository GAIParam::ReadRepository(const CStr& text) const {
  Repository repository;
  std::string_view all(text.c_str());
  std::size_t pos = 0;
  // Splits at semicolons first, then each piece into name and amount. "axe, 2; 15" adds axe with
  // amount 2 and model 15 with amount 1. The loop also visits pos equal to the size, which yields
  // an empty piece and then ends.
  while (pos <= all.size()) {
    std::size_t end = all.find(';', pos);
    if (end == std::string_view::npos) end = all.size();
    std::string piece(TrimBlanks(all.substr(pos, end - pos)));
    // Must come before the continue below, or an empty piece would be scanned forever.
    pos = end + 1;
    std::vector<CStr> tokens = SplitTokens(CStr(piece.c_str()));
    if (tokens.empty()) continue;
    int32_t modelNum = IsNumericToken(tokens[0]) ? TextToInt32(tokens[0].c_str()) : NumOfModel(tokens[0]);
    int32_t amount = tokens.size() == 1 ? 1 : TextToInt32(tokens[1].c_str());
    AddModelItem(repository, modelNum, amount);
  }
  return repository;
}

void GAIParam::ParseStringAs(uint32_t kind, GAIParam& out) const {
  const CStr* held = HeldText();
  // A value that is not a STRING is read as the empty text, so lists come out empty.
  CStr text = held ? *held : CStr();
  GAIParam next;
  // The assignment at the end copies hooks as well, so out loses its own and gets those of this
  // value. The reading itself already uses this value's hooks.
  next.SetModelHooks(m_ModelNameHook, m_ModelNumHook);
  switch (kind) {
    case GAIPARAM_VECTOR:
      next.SetVector(ReadVector(text));
      break;
    case GAIPARAM_ID:
      next.SetId(ReadId(text));
      break;
    case GAIPARAM_FLOAT:
      next.SetFloat(ReadFloat(text));
      break;
    case GAIPARAM_STRING:
      next.SetString(text);
      break;
    case GAIPARAM_NUM_LIST:
      next.SetNumList(ReadNumList(text));
      break;
    case GAIPARAM_NAME_LIST:
      next.SetNameList(ReadNameList(text));
      break;
    case GAIPARAM_RANGE: {
      CVector range = ReadVector(text);
      next.SetRange(range.x, range.y);
      break;
    }
    case GAIPARAM_REPOSITORY:
      next.SetRepository(ReadRepository(text));
      break;
    default:
      break;
  }
  // out is written after all reading is done, so it may be this same object. UNDEFINE or an
  // unknown kind leaves it empty.
  out = next;
}

// Guesses the kind from the number of tokens and whether they are numeric: "12" is an ID, "1.5" a
// FLOAT, "axe" a STRING, "1 3" a RANGE, "1 2 3" a VECTOR. Lists of one to three numbers are thus
// never recognised as lists; when the kind is known, ParseStringAs avoids the guess.
void GAIParam::Parse(const CStr& text) {
  std::vector<CStr> tokens = SplitTokens(text);
  bool allNumeric = true;
  for (const CStr& token : tokens) allNumeric = allNumeric && IsNumericToken(token);

  if (tokens.empty()) {
    Reset();
  } else if (tokens.size() == 1 && !allNumeric) {
    // Stores the token and not the text, so "(axe)" becomes "axe".
    SetString(tokens[0]);
  } else if (tokens.size() == 1) {
    if (tokens[0].find('.') >= 0) {
      SetFloat(TextToFloat(tokens[0].c_str()));
    } else {
      SetId(TextToInt32(tokens[0].c_str()));
    }
  } else if (tokens.size() == 2 && allNumeric) {
    SetRange(TextToFloat(tokens[0].c_str()), TextToFloat(tokens[1].c_str()));
  } else if (tokens.size() == 3 && allNumeric) {
    SetVector(ReadVector(text));
  } else {
    // The first token decides for the whole text: "1 axe" becomes a NUM_LIST and "axe 1" a
    // NAME_LIST.
    bool numbers = IsNumericToken(tokens[0]);
    // Storing the text first lets ConvertTo read it back with this value's hooks.
    SetString(text);
    ConvertTo(numbers ? GAIPARAM_NUM_LIST : GAIPARAM_NAME_LIST);
  }
}

void GAIParam::SaveToXML(XmlNode* element) const {
  VOK_ASSERT(element);
  if (!element) return;
  element->SetAttribute(kTypeAttribute, KindName(m_kind));
  element->SetAttribute(kValueAttribute, ToString().c_str());
}

void GAIParam::LoadFromXML(const XmlNode* element) {
  VOK_ASSERT(element);
  if (!element) return;
  // Loads the text as a STRING, then lets ConvertTo parse it as the saved kind. Hooks that should
  // resolve the names must be set before this call. A missing or unknown type becomes UNDEFINE,
  // which empties the value.
  SetString(CStr(element->GetAttribute(kValueAttribute)));
  ConvertTo(KindFromName(element->GetAttribute(kTypeAttribute)));
}
