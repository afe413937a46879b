// GModifier's arithmetic: every operation on every property kind, and the refusals of the
// combinations that make no sense. A refusal leaves the property as it was.
#include <algorithm>
#include <string>

#include "Server/param/GModifier.h"
#include "Server/param/ModelCatalog.h"
#include "core/Log.h"

namespace {

float Times(float a, float b) { return a * b; }
CVector2 Times(const CVector2& a, const CVector2& b) { return CVector2(a.x * b.x, a.y * b.y); }

// The operations a float and a range share. MO_MULT and MO_DIV are relative to the base:
// they add or subtract value x base (per component for a range). False for any other code.
template <class T>
bool Arithmetic(int32_t operation, T& property, const T& base, const T& v) {
  switch (operation) {
    case MO_SET:
      property = v;
      return true;
    case MO_BACK:
      property = base;
      return true;
    case MO_ADD:
      property = property + v;
      return true;
    case MO_SUB:
      property = property - v;
      return true;
    case MO_MULT:
      property = property + Times(v, base);
      return true;
    case MO_DIV:
      property = property - Times(v, base);
      return true;
    default:
      return false;
  }
}

bool IsModelNumberText(GAIParamKind kind) {
  return kind == GAIPARAM_STRING || kind == GAIPARAM_NUM_LIST || kind == GAIPARAM_NAME_LIST;
}

}  // namespace

void GModifier::RefuseValue(const char* suffix) const {
  VOK_LOG(LOG_INFO, CStr((std::string("Incorrect Modifier ") + PropertyName.c_str() + suffix).c_str()));
}

void GModifier::RefuseOperation(const char* suffix) const {
  VOK_LOG(LOG_INFO, CStr((std::string("Incorrect operation of Modifier ") + PropertyName.c_str() + suffix).c_str()));
}

void GModifier::ApplyToFloat(float& property, float base) const {
  switch (Value.GetKind()) {
    case GAIPARAM_ID:
    case GAIPARAM_FLOAT:
    case GAIPARAM_STRING:
    case GAIPARAM_RANGE:
      // A range draws once per application.
      if (!Arithmetic(Operation, property, base, Value.GetFloat())) RefuseOperation("");
      return;
    case GAIPARAM_VECTOR:
      RefuseValue(". Couldn't apply CVector to float property");
      return;
    default:
      return;
  }
}

void GModifier::ApplyToVector(CVector& property, const CVector& base) const {
  GAIParamKind kind = Value.GetKind();
  if (kind == GAIPARAM_VECTOR || kind == GAIPARAM_STRING) {
    CVector v = Value.GetVector();
    if (Operation == MO_SET) {
      property = v;
    } else if (Operation == MO_BACK) {
      property = base;
    } else if (Operation == MO_ADD) {
      property = property + v;
    } else if (Operation == MO_SUB) {
      property = property - v;
    } else {
      RefuseOperation(". Couldn't CVector mult or div by CVector");
    }
    return;
  }
  if (kind != GAIPARAM_ID && kind != GAIPARAM_FLOAT && kind != GAIPARAM_RANGE) return;
  // A number scales the base: only the relative operations take it.
  float f = Value.GetFloat();
  if (Operation == MO_MULT) {
    property = property + base * f;
  } else if (Operation == MO_DIV) {
    property = property - base * f;
  } else if (kind == GAIPARAM_RANGE) {
    RefuseOperation(". Couldn't CVector set,add or sub by random float");
  } else {
    RefuseOperation(". Couldn't CVector set,add or sub by float");
  }
}

void GModifier::ApplyToRange(CVector2& property, const CVector2& base) const {
  CVector2 v;
  switch (Value.GetKind()) {
    case GAIPARAM_ID:
    case GAIPARAM_FLOAT: {
      float f = Value.GetFloat();
      v = CVector2(f, f);
      break;
    }
    case GAIPARAM_RANGE:
    case GAIPARAM_STRING:
      // The pair as stored, not a draw.
      v = Value.GetVec2();
      break;
    case GAIPARAM_VECTOR:
      RefuseValue(". Couldn't apply CVector to Range property");
      return;
    default:
      return;
  }
  if (!Arithmetic(Operation, property, base, v)) RefuseOperation("");
}

bool GModifier::RefuseForModelNumbers() const {
  switch (Value.GetKind()) {
    case GAIPARAM_VECTOR:
      RefuseValue(". Couldn't apply CVector to Index property");
      return true;
    case GAIPARAM_FLOAT:
      RefuseValue(". Couldn't apply float to Index property");
      return true;
    case GAIPARAM_RANGE:
      RefuseValue(". Couldn't apply Range to Index property");
      return true;
    default:
      return false;
  }
}

// Numbers come from texts too: one outside the model table names no model, just as an unknown
// name does, and stands as -1. A value with its own name lookup answers for its own table.
std::vector<int32_t> GModifier::ModelNumbers() const {
  std::vector<int32_t> numbers = Value.GetNumList();
  if (Value.GetModelNumHook()) return numbers;
  for (int32_t& number : numbers) {
    if (!model_catalog::Contains(number)) number = -1;
  }
  return numbers;
}

bool GModifier::ReadIndexValue(int32_t& modelNum) const {
  std::vector<int32_t> numbers = ModelNumbers();
  if (numbers.empty() || numbers[0] == -1) {
    RefuseValue((std::string(". Couldn't find <") + Value.ToString().c_str() + ">").c_str());
    return false;
  }
  modelNum = numbers[0];
  return true;
}

void GModifier::ApplyToIndex(int32_t& property, int32_t base) const {
  if (RefuseForModelNumbers() || !IsModelNumberText(Value.GetKind())) return;
  int32_t modelNum = 0;
  if (!ReadIndexValue(modelNum)) return;
  if (Operation == MO_SET) {
    property = modelNum;
  } else if (Operation == MO_BACK) {
    // Takes back only its own set: a later change of the index stays.
    if (property == modelNum) property = base;
  } else {
    RefuseOperation("");
  }
}

void GModifier::ApplyToModelNumList(std::vector<int32_t>& property) const {
  if (RefuseForModelNumbers() || !IsModelNumberText(Value.GetKind())) return;
  std::vector<int32_t> numbers = ModelNumbers();
  switch (Operation) {
    case MO_SET:
      property = numbers;
      return;
    case MO_ADD:
      for (int32_t number : numbers) {
        if (number != -1 && std::find(property.begin(), property.end(), number) == property.end()) {
          property.push_back(number);
        }
      }
      return;
    case MO_SUB:
    case MO_BACK:
      for (int32_t number : numbers) {
        if (number != -1) property.erase(std::remove(property.begin(), property.end(), number), property.end());
      }
      return;
    default:
      RefuseOperation(". No mult or div for ModelNumList");
      return;
  }
}
