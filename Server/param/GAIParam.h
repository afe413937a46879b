#pragma once
// GAIParam: the one value type passed between the AI, the scripts, the event queue, object
// properties, modifiers and saved files. A small tagged variant of a vector, an object id,
// a number, a text, a list of numbers or names, a random range or a repository.
//
// Texts, lists and repositories are owned by the value and live on the Kernel heap; copies
// are deep. Model names and numbers in lists resolve through the value's own hooks when set
// (the trigger and spell code resolve names in their own tables), else through the model
// table of the running game.

#include <cstdint>
#include <vector>

#include "Server/param/Repository.h"
#include "core/CVector.h"
#include "core/stringvok.h"

class XmlNode;

// The names of the kinds are also the texts saved to XML.
enum GAIParamKind : uint32_t {
  GAIPARAM_UNDEFINE = 0,
  GAIPARAM_VECTOR = 1,
  GAIPARAM_ID = 2,
  GAIPARAM_FLOAT = 3,
  GAIPARAM_STRING = 4,
  GAIPARAM_NUM_LIST = 5,
  GAIPARAM_NAME_LIST = 6,
  GAIPARAM_RANGE = 7,
  GAIPARAM_REPOSITORY = 8,
};

class GAIParam {
 public:
  using ModelNameHook = CStr (*)(const GAIParam& value, uint32_t modelNum);
  using ModelNumHook = int32_t (*)(const GAIParam& value, const CStr& name);

  GAIParam();
  // An object id.
  explicit GAIParam(int32_t id);
  // A text.
  explicit GAIParam(const CStr& text);
  GAIParam(const GAIParam& other);
  GAIParam& operator=(const GAIParam& other);
  ~GAIParam();

  // A NUM_LIST of the numbers, or with asNumbers false a NAME_LIST of their model names.
  // The hooks are cleared first.
  void InitFromModelList(const std::vector<int32_t>& modelNums, bool asNumbers);

  // Releases the payload. The kind stays, with no payload behind it, until the next change.
  void Free();
  // Releases the payload and zeroes the value and the kind; the hooks stay.
  void Reset();

  // Each releases the previous payload once and keeps the hooks.
  void SetString(const CStr& text);
  void SetVector(const CVector& v);
  void SetId(int32_t id);
  void SetFloat(float value);
  void SetRange(float first, float second);
  void SetNumList(std::vector<int32_t> numbers);
  void SetNameList(std::vector<CStr> names);
  void SetRepository(const Repository& repository);

  void SetModelHooks(ModelNameHook nameHook, ModelNumHook numHook);
  ModelNameHook GetModelNameHook() const { return m_ModelNameHook; }
  ModelNumHook GetModelNumHook() const { return m_ModelNumHook; }

  GAIParamKind GetKind() const { return m_kind; }

  // Readings of the value as another type; the value does not change. A RANGE read as a
  // float is a fresh random draw between its bounds.
  int32_t GetInt() const;
  float GetFloat() const;
  CVector GetVector() const;
  CVector2 GetVec2() const;
  std::vector<int32_t> GetNumList() const;
  std::vector<CStr> GetNameList() const;
  Repository GetRepository() const;

  // The text form; reading it back as the same kind gives the value again.
  CStr ToString() const;
  CStr GetString() const { return ToString(); }

  // Replaces the value by its reading as the kind; 0 empties it, a kind above 8 changes nothing.
  void ConvertTo(uint32_t kind);
  // Sets the value from a text of unknown kind (perk and modifier texts).
  void Parse(const CStr& text);
  // Reads this value's text (empty unless it is a STRING) as the kind into out.
  void ParseStringAs(uint32_t kind, GAIParam& out) const;

  // The non-empty pieces between the characters "(), ;".
  static std::vector<CStr> SplitTokens(const CStr& text);

  CStr NameOfModel(uint32_t modelNum) const;
  int32_t NumOfModel(const CStr& name) const;

  // Attributes "GAIParam_Type" (the kind's name) and "GAIParam_Value" (the text form).
  void SaveToXML(XmlNode* element) const;
  void LoadFromXML(const XmlNode* element);

  // "GAIPARAM_UNDEFINE" for a kind above 8.
  static const char* KindName(uint32_t kind);
  // Exact, case-sensitive; 0 for an unknown name.
  static GAIParamKind KindFromName(const char* name);

  bool operator==(const GAIParam& other) const;

 private:
  void CopyFrom(const GAIParam& source);
  // Takes over the value and kind of next, which is left empty; the hooks stay.
  void TakeValue(GAIParam& next);
  const CStr* HeldText() const;
  bool EqualsSameKind(const GAIParam& other) const;
  bool RepositoryEquals(const Repository& a, const Repository& b) const;

  int32_t ReadId(const CStr& text) const;
  float ReadFloat(const CStr& text) const;
  CVector ReadVector(const CStr& text) const;
  std::vector<int32_t> ReadNumList(const CStr& text) const;
  std::vector<CStr> ReadNameList(const CStr& text) const;
  Repository ReadRepository(const CStr& text) const;
  void AddModelItem(Repository& repository, int32_t modelNum, int32_t amount) const;

  CStr RepositoryText(const Repository& repository) const;
  float RandomInRange() const;

  // Three value words. The payload pointer of kinds 4, 5, 6 and 8 takes the place of the
  // first word (and, being 64-bit, of the second).
  union Value {
    float f[3];
    int32_t id;
    CStr* text;
    std::vector<int32_t>* nums;
    std::vector<CStr>* names;
    Repository* repository;
  };

  Value m_value;
  GAIParamKind m_kind;
  ModelNameHook m_ModelNameHook;
  ModelNumHook m_ModelNumHook;
};

// A named value of the triggers and spells.
struct GVariable {
  CStr Name;
  GAIParam Value;
};
