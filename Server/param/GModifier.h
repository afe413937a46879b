#pragma once
// GModifier: one change of one named property of a game object ("add 5 to the hit points",
// "set the model", "remove these spells"). Spells, perks, commands, scripts and units express
// their effects as modifiers; the receiving object picks the property by the name, passes its
// current value and the base value that the relative operations work from, and applies the
// modifier once.
//
// A combination of value kind, operation and property kind that makes no sense writes one
// information line to the log and leaves the property as it was.

#include <cstdint>
#include <vector>

#include "Server/param/GAIParam.h"
#include "core/CVector.h"
#include "core/stringvok.h"

class XmlNode;

// The names are also the texts of the XML form.
enum GModifierOperation : int32_t {
  MO_SET = 0,
  MO_BACK = 1,
  MO_ADD = 2,
  MO_SUB = 3,
  MO_MULT = 4,
  MO_DIV = 5,
};

class GModifier {
 public:
  GModifier() = default;
  // Lower-cases the copied name.
  GModifier(const GModifier& other);
  // Copies every field as it is.
  GModifier& operator=(const GModifier& other);
  virtual ~GModifier() = default;

  // Reads the XML form; absent attributes leave TimeOut, SenderID and MagicModelNum alone.
  virtual void Load(const XmlNode* element);
  // Writes the XML form onto the element the owner made.
  virtual void Save(XmlNode* element) const;

  // The name is lower-cased; TimeOut, SenderID and MagicModelNum stay.
  void Set(const CStr& propertyName, int32_t operation, const GAIParam& value);
  // Reads Operation and Value from the text form: an operator character counts only when a
  // space or the end of the text follows it ("- 5" subtracts 5, "-5" adds -5).
  void Parse(const CStr& text);

  void ApplyToFloat(float& property, float base) const;
  void ApplyToVector(CVector& property, const CVector& base) const;
  // Minimum and maximum; the result is not reordered.
  void ApplyToRange(CVector2& property, const CVector2& base) const;
  // A model number.
  void ApplyToIndex(int32_t& property, int32_t base) const;
  void ApplyToModelNumList(std::vector<int32_t>& property) const;

  // "MO_SET" .. "MO_DIV"; null for a code outside 0..5.
  static const char* OperationName(int32_t operation);

  // Seconds; carried, saved and loaded, never acted on.
  float TimeOut = 0.0f;
  int32_t Operation = MO_ADD;
  // The spell whose action made the modifier, -1 for none.
  int32_t MagicModelNum = -1;
  CStr PropertyName;
  // The object that sent it, -1 for none.
  int32_t SenderID = -1;
  GAIParam Value;

 private:
  // "Incorrect Modifier <name><suffix>" and "Incorrect operation of Modifier <name><suffix>".
  void RefuseValue(const char* suffix) const;
  void RefuseOperation(const char* suffix) const;
  // The value as model numbers, -1 for each that names no model.
  std::vector<int32_t> ModelNumbers() const;
  // The first of them, or none (with the refusal written) for an index.
  bool ReadIndexValue(int32_t& modelNum) const;
  // The refusal of a value kind that an index or a list cannot take; false for the others.
  bool RefuseForModelNumbers() const;
};
