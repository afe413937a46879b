/*
 * Holds one value of a changeable kind and converts it between kinds. m_kind decides which member
 * of the m_value union is live; texts, lists and repositories sit behind an owned pointer, the
 * other kinds inside the union. Setters fill a temporary and hand it to TakeValue, which releases
 * the old payload and leaves the hooks alone. Getters switch on the kind and compute a reading
 * without changing the value, and ConvertTo joins the two by feeding a getter's result to the
 * matching setter. Model names and numbers pass through NameOfModel and NumOfModel, so hooks must
 * be set before a conversion that should use them.
 */
#include "Server/param/GAIParam.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "Server/param/ModelCatalog.h"
#include "core/Log.h"
#include "core/Random.h"

namespace {

// The single-precision constant nearest to 1 / 32767: a draw of Random::MAX reaches the upper bound.
constexpr float kInvRandomMax = 3.0518509e-5f;
// Vectors, floats and ranges are equal when every component differs by less than this.
constexpr float kEqualTolerance = 0.0001f;

// Truncation toward zero; values outside the int32 range stop at its ends and NaN gives 0,
// where a plain conversion would be undefined.
int32_t TruncateToInt(float value) {
  // NaN has to go first, because it fails both comparisons below and would reach the cast. The
  // upper limit is 2^31, which a float holds exactly, while 2^31 - 1 has no float of its own. So
  // 3e9 gives 2147483647 and -2.7 gives -2.
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The tolerance is absolute and the comparison strict: 1.0 and 1.00005 match, 1.0 and 1.001 do
// not. A NaN matches nothing, itself included.
bool Near(float a, float b) { return std::fabs(a - b) < kEqualTolerance; }

// Lists compare as bags: the order of the items does not matter.
template <class T>
bool SameItems(std::vector<T> a, std::vector<T> b) {
  // The parameters are copies, so sorting them leaves the callers' lists in their order.
  // Duplicates count: {1,1,2} and {1,2,2} have equal sizes but differ once sorted.
  if (a.size() != b.size()) return false;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

}  // namespace

// Value{} zeroes the three words of f, which overlay the pointers, so a new value starts with a
// null payload.
GAIParam::GAIParam() : m_value{}, m_kind(GAIPARAM_UNDEFINE), m_ModelNameHook(nullptr), m_ModelNumHook(nullptr) {}

GAIParam::GAIParam(int32_t id) : GAIParam() {
  m_value.id = id;
  m_kind = GAIPARAM_ID;
}

GAIParam::GAIParam(const CStr& text) : GAIParam() {
  // The kind is set after the allocation. If new throws, the destructor still runs, since the
  // delegated constructor has finished, and finds UNDEFINE with nothing to release.
  m_value.text = new CStr(text);
  m_kind = GAIPARAM_STRING;
}

// Delegating first gives CopyFrom the empty value it expects. The hooks of the source come along
// with its payload.
GAIParam::GAIParam(const GAIParam& other) : GAIParam() { CopyFrom(other); }

GAIParam& GAIParam::operator=(const GAIParam& other) {
  // Without this test Free would drop the payload and CopyFrom would zero m_value before reading
  // it, so assigning a value to itself would erase it.
  if (this == &other) return *this;
  Free();
  CopyFrom(other);
  return *this;
}

GAIParam::~GAIParam() { Free(); }

void GAIParam::InitFromModelList(const std::vector<int32_t>& modelNums, bool asNumbers) {
  // With both hooks cleared, NameOfModel below resolves names through the model catalog.
  SetModelHooks(nullptr, nullptr);
  GAIParam next;
  if (asNumbers) {
    next.SetNumList(modelNums);
  } else {
    std::vector<CStr> names;
    names.reserve(modelNums.size());
    for (int32_t modelNum : modelNums) names.push_back(NameOfModel(static_cast<uint32_t>(modelNum)));
    next.SetNameList(std::move(names));
  }
  TakeValue(next);
}

// The pointer is cleared with its payload, so that a second release (the destructor after an
// explicit Free) finds nothing to release.
void GAIParam::Free() {
  // The kind selects the pointer to delete, so m_kind must still describe the payload here. It is
  // left as it was: a freed STRING remains a STRING with a null text, which is why the readers
  // test the pointer as well as the kind.
  switch (m_kind) {
    case GAIPARAM_STRING:
      delete std::exchange(m_value.text, nullptr);
      break;
    case GAIPARAM_NUM_LIST:
      delete std::exchange(m_value.nums, nullptr);
      break;
    case GAIPARAM_NAME_LIST:
      delete std::exchange(m_value.names, nullptr);
      break;
    case GAIPARAM_REPOSITORY:
      delete std::exchange(m_value.repository, nullptr);
      break;
    default:
      break;
  }
}

void GAIParam::Reset() {
  // Free needs the old kind to find the payload; clearing the kind first would leak it.
  Free();
  m_value = Value{};
  m_kind = GAIPARAM_UNDEFINE;
}

// Expects no payload of its own: callers release it first.
void GAIParam::CopyFrom(const GAIParam& source) {
  // Zeroing first means that a source whose payload was freed yields the same kind with a null
  // pointer here too.
  m_value = Value{};
  switch (source.m_kind) {
    case GAIPARAM_STRING:
      if (source.m_value.text) m_value.text = new CStr(*source.m_value.text);
      break;
    case GAIPARAM_NUM_LIST:
      if (source.m_value.nums) m_value.nums = new std::vector<int32_t>(*source.m_value.nums);
      break;
    case GAIPARAM_NAME_LIST:
      if (source.m_value.names) m_value.names = new std::vector<CStr>(*source.m_value.names);
      break;
    case GAIPARAM_REPOSITORY:
      if (source.m_value.repository) m_value.repository = new Repository(*source.m_value.repository);
      break;
    default:
      // The remaining kinds own nothing, so copying the whole union is a full copy.
      m_value = source.m_value;
      break;
  }
  m_ModelNameHook = source.m_ModelNameHook;
  m_ModelNumHook = source.m_ModelNumHook;
  // Written last: if an allocation above throws during an assignment, the old kind is left over a
  // null pointer and the destructor has nothing to delete.
  m_kind = source.m_kind;
}

// The new value is built completely before the old payload goes, so a setter may be handed
// a text or list that the old payload holds.
void GAIParam::TakeValue(GAIParam& next) {
  Free();
  // Emptying next matters, because its destructor runs in the setter right after this and would
  // otherwise delete the payload that now belongs here. The hooks of next are ignored.
  m_value = std::exchange(next.m_value, Value{});
  m_kind = std::exchange(next.m_kind, GAIPARAM_UNDEFINE);
}

void GAIParam::SetString(const CStr& text) {
  GAIParam next(text);
  TakeValue(next);
}

void GAIParam::SetVector(const CVector& v) {
  GAIParam next;
  next.m_value.f[0] = v.x;
  next.m_value.f[1] = v.y;
  next.m_value.f[2] = v.z;
  next.m_kind = GAIPARAM_VECTOR;
  TakeValue(next);
}

void GAIParam::SetId(int32_t id) {
  GAIParam next(id);
  TakeValue(next);
}

void GAIParam::SetFloat(float value) {
  GAIParam next;
  next.m_value.f[0] = value;
  next.m_kind = GAIPARAM_FLOAT;
  TakeValue(next);
}

// The bounds are kept in the order given. SetRange(5, 2) is written back as "(5.000,2.000)"; they
// are put in order when a number is drawn.
void GAIParam::SetRange(float first, float second) {
  GAIParam next;
  next.m_value.f[0] = first;
  next.m_value.f[1] = second;
  next.m_kind = GAIPARAM_RANGE;
  TakeValue(next);
}

// Taken by value, so a caller can move a list in and its elements are not copied again.
void GAIParam::SetNumList(std::vector<int32_t> numbers) {
  GAIParam next;
  next.m_value.nums = new std::vector<int32_t>(std::move(numbers));
  next.m_kind = GAIPARAM_NUM_LIST;
  TakeValue(next);
}

void GAIParam::SetNameList(std::vector<CStr> names) {
  GAIParam next;
  next.m_value.names = new std::vector<CStr>(std::move(names));
  next.m_kind = GAIPARAM_NAME_LIST;
  TakeValue(next);
}

void GAIParam::SetRepository(const Repository& repository) {
  GAIParam next;
  next.m_value.repository = new Repository(repository);
  next.m_kind = GAIPARAM_REPOSITORY;
  TakeValue(next);
}

void GAIParam::SetModelHooks(ModelNameHook nameHook, ModelNumHook numHook) {
  m_ModelNameHook = nameHook;
  m_ModelNumHook = numHook;
}

// Null has two causes: another kind, or a STRING whose payload was freed.
const CStr* GAIParam::HeldText() const { return m_kind == GAIPARAM_STRING ? m_value.text : nullptr; }

// A VECTOR, a RANGE, a list or a repository reads as 0, and no random number is drawn for a RANGE.
// A FLOAT of 7.9 reads as 7.
int32_t GAIParam::GetInt() const {
  switch (m_kind) {
    case GAIPARAM_ID:
      return m_value.id;
    case GAIPARAM_FLOAT:
      return TruncateToInt(m_value.f[0]);
    case GAIPARAM_STRING:
      return m_value.text ? ReadId(*m_value.text) : 0;
    default:
      return 0;
  }
}

float GAIParam::GetFloat() const {
  switch (m_kind) {
    case GAIPARAM_VECTOR:
    case GAIPARAM_FLOAT:
      return m_value.f[0];
    case GAIPARAM_ID:
      // Ids above 2^24 can be rounded here: 16777217 becomes 16777216.
      return static_cast<float>(m_value.id);
    case GAIPARAM_STRING:
      return m_value.text ? ReadFloat(*m_value.text) : 0.0f;
    case GAIPARAM_RANGE:
      // Two calls on the same RANGE can return different numbers, so keep the result if it is
      // needed twice.
      return RandomInRange();
    default:
      return 0.0f;
  }
}

float GAIParam::RandomInRange() const {
  // Bounds may be stored in either order. For (10, 2) lo is 2 and hi is 10, and a draw of 16384
  // gives 2 + 16384 * 8 / 32767, about 6.0001.
  float lo = std::min(m_value.f[0], m_value.f[1]);
  float hi = std::max(m_value.f[0], m_value.f[1]);
  // One number is drawn per call whatever the bounds are, even when they are equal, so the
  // generator advances by the same step.
  auto r = static_cast<float>(Random::Process().Next());
  const float value = lo + r * (hi - lo) * kInvRandomMax;
  // Fails when the span or its product with the draw exceeds the float range, as with -3e38 and
  // 3e38, or when a bound is infinite. If one bound is finite the result is that bound; if neither
  // is, the result is 0.
  if (std::isfinite(value)) return value;
  // Bounds too far apart for a float span: the same draw in double, kept inside the bounds.
  if (!std::isfinite(lo) || !std::isfinite(hi)) return std::isfinite(lo) ? lo : (std::isfinite(hi) ? hi : 0.0f);
  // In double the span of 6e38 is an ordinary number. The clamp keeps rounding from pushing the
  // result past a bound.
  const double wide = static_cast<double>(lo) + static_cast<double>(r) * (static_cast<double>(hi) - lo) / Random::MAX;
  return static_cast<float>(std::clamp(wide, static_cast<double>(lo), static_cast<double>(hi)));
}

CVector GAIParam::GetVector() const {
  switch (m_kind) {
    case GAIPARAM_VECTOR:
      return CVector(m_value.f[0], m_value.f[1], m_value.f[2]);
    case GAIPARAM_ID:
      return CVector(static_cast<float>(m_value.id), 0.0f, 0.0f);
    case GAIPARAM_FLOAT:
      return CVector(m_value.f[0], 0.0f, 0.0f);
    case GAIPARAM_STRING:
      return m_value.text ? ReadVector(*m_value.text) : CVector();
    case GAIPARAM_RANGE:
      // The bounds themselves, not a draw; ConvertTo relies on this to keep a RANGE unchanged when
      // it is converted to RANGE.
      return CVector(m_value.f[0], m_value.f[1], 0.0f);
    default:
      return CVector();
  }
}

CVector2 GAIParam::GetVec2() const {
  CVector v = GetVector();
  return CVector2(v.x, v.y);
}

// Order and duplicates are kept. An ID or a FLOAT gives an empty list, not a list of one.
std::vector<int32_t> GAIParam::GetNumList() const {
  std::vector<int32_t> numbers;
  if (m_kind == GAIPARAM_STRING && m_value.text) return ReadNumList(*m_value.text);
  if (m_kind == GAIPARAM_NUM_LIST && m_value.nums) return *m_value.nums;
  if (m_kind == GAIPARAM_NAME_LIST && m_value.names) {
    for (const CStr& name : *m_value.names) numbers.push_back(NumOfModel(name));
  }
  if (m_kind == GAIPARAM_REPOSITORY && m_value.repository) {
    // Amounts are lost: an item of three pieces contributes its model number once.
    for (int32_t i = 0; i < m_value.repository->GetSize(); ++i)
      numbers.push_back(m_value.repository->GetItem(i).ModelNum);
  }
  return numbers;
}

std::vector<CStr> GAIParam::GetNameList() const {
  std::vector<CStr> names;
  if (m_kind == GAIPARAM_STRING && m_value.text) return ReadNameList(*m_value.text);
  if (m_kind == GAIPARAM_NAME_LIST && m_value.names) return *m_value.names;
  if (m_kind == GAIPARAM_NUM_LIST && m_value.nums) {
    // The cast keeps the bits, so an entry of -1 reaches the hook or the catalog as 4294967295.
    for (int32_t number : *m_value.nums) names.push_back(NameOfModel(static_cast<uint32_t>(number)));
  }
  if (m_kind == GAIPARAM_REPOSITORY && m_value.repository) {
    for (int32_t i = 0; i < m_value.repository->GetSize(); ++i) {
      names.push_back(NameOfModel(static_cast<uint32_t>(m_value.repository->GetItem(i).ModelNum)));
    }
  }
  return names;
}

// List entries are added one at a time with amount 1, so {5,5} makes two AddItem calls. A stored
// repository is copied as it is, without the checks of AddModelItem.
Repository GAIParam::GetRepository() const {
  Repository repository;
  if (m_kind == GAIPARAM_STRING && m_value.text) return ReadRepository(*m_value.text);
  if (m_kind == GAIPARAM_REPOSITORY && m_value.repository) return *m_value.repository;
  if (m_kind == GAIPARAM_NUM_LIST && m_value.nums) {
    for (int32_t number : *m_value.nums) AddModelItem(repository, number, 1);
  }
  if (m_kind == GAIPARAM_NAME_LIST && m_value.names) {
    for (const CStr& name : *m_value.names) AddModelItem(repository, NumOfModel(name), 1);
  }
  return repository;
}

// Numbers come from scripts and saved texts: one that names no model is skipped, since an
// item of it could never be dropped, drawn or sent.
void GAIParam::AddModelItem(Repository& repository, int32_t modelNum, int32_t amount) const {
  // -1 stands for no model and is dropped silently; other unknown numbers are logged. The check
  // uses the catalog even when a hook supplied the number, so a hook's own numbers must exist
  // there too.
  if (modelNum == -1) return;
  if (!model_catalog::Contains(modelNum)) {
    VOK_LOGF(LOG_WARN, "Warning: GAIParam::GetRepository: no model number %d, item skipped", modelNum);
    return;
  }
  repository.AddItem(RepositoryItem(modelNum, amount));
}

void GAIParam::ConvertTo(uint32_t kind) {
  if (kind > GAIPARAM_REPOSITORY) return;
  // The getters run on this value, with its hooks, while next collects the result; the old payload
  // is still needed until TakeValue. Converting a RANGE to FLOAT draws once and then keeps that
  // number, and a FLOAT of 5 converted to RANGE becomes (5, 0).
  GAIParam next;
  switch (kind) {
    case GAIPARAM_UNDEFINE:
      break;
    case GAIPARAM_VECTOR:
      next.SetVector(GetVector());
      break;
    case GAIPARAM_ID:
      next.SetId(GetInt());
      break;
    case GAIPARAM_FLOAT:
      next.SetFloat(GetFloat());
      break;
    case GAIPARAM_STRING:
      next.SetString(ToString());
      break;
    case GAIPARAM_NUM_LIST:
      next.SetNumList(GetNumList());
      break;
    case GAIPARAM_NAME_LIST:
      next.SetNameList(GetNameList());
      break;
    case GAIPARAM_RANGE: {
      CVector2 range = GetVec2();
      next.SetRange(range.x, range.y);
      break;
    }
    case GAIPARAM_REPOSITORY:
      next.SetRepository(GetRepository());
      break;
  }
  TakeValue(next);
}

CStr GAIParam::NameOfModel(uint32_t modelNum) const {
  if (m_ModelNameHook) return m_ModelNameHook(*this, modelNum);
  return model_catalog::NameOf(modelNum);
}

int32_t GAIParam::NumOfModel(const CStr& name) const {
  if (m_ModelNumHook) return m_ModelNumHook(*this, name);
  return model_catalog::NumOf(name);
}

bool GAIParam::operator==(const GAIParam& other) const {
  if (m_kind == other.m_kind) return EqualsSameKind(other);
  // An empty STRING and an UNDEFINE value both have an empty text; this line keeps them unequal.
  if (m_kind == GAIPARAM_UNDEFINE || other.m_kind == GAIPARAM_UNDEFINE) return false;
  // Different kinds are equal when their texts are: ID 5 equals the STRING "5", but not FLOAT 5,
  // which is written "5.000".
  return ToString() == other.ToString();
}

bool GAIParam::EqualsSameKind(const GAIParam& other) const {
  const Value& a = m_value;
  const Value& b = other.m_value;
  switch (m_kind) {
    case GAIPARAM_VECTOR:
      return Near(a.f[0], b.f[0]) && Near(a.f[1], b.f[1]) && Near(a.f[2], b.f[2]);
    case GAIPARAM_ID:
      return a.id == b.id;
    case GAIPARAM_FLOAT:
      return Near(a.f[0], b.f[0]);
    case GAIPARAM_RANGE:
      // Order counts here: the ranges (1, 2) and (2, 1) differ although they draw from the same
      // interval.
      return Near(a.f[0], b.f[0]) && Near(a.f[1], b.f[1]);
    case GAIPARAM_STRING:
      return ToString() == other.ToString();
    case GAIPARAM_NUM_LIST:
      return SameItems(GetNumList(), other.GetNumList());
    case GAIPARAM_NAME_LIST:
      return SameItems(GetNameList(), other.GetNameList());
    case GAIPARAM_REPOSITORY:
      return RepositoryEquals(GetRepository(), other.GetRepository());
    default:
      return true;
  }
}

// Items compare by model name and amount, both sides named through this value's hooks, in
// any order.
bool GAIParam::RepositoryEquals(const Repository& a, const Repository& b) const {
  if (a.GetSize() != b.GetSize()) return false;
  auto named = [this](const Repository& repository) {
    std::vector<std::pair<CStr, int32_t>> items;
    for (int32_t i = 0; i < repository.GetSize(); ++i) {
      RepositoryItem item = repository.GetItem(i);
      // An item without a model gets a fixed text instead of going through the hook, matching
      // RepositoryText.
      CStr name = item.ModelNum == -1 ? CStr("-1") : NameOfModel(static_cast<uint32_t>(item.ModelNum));
      items.emplace_back(name, item.Amount);
    }
    std::sort(items.begin(), items.end());
    return items;
  };
  // Amounts are not added up: two items of one model with amounts 1 and 2 do not equal a single
  // item with amount 3.
  return named(a) == named(b);
}
