/*
 * Keeps a list of model amounts that can be merged, taken, moved to another repository, dropped as
 * objects or written to a packet. AddItem merges by model, and the subtracting methods all end in
 * TakeFromItem. Taking or dropping a single item leaves its slot with amount 0, so indices stay
 * valid until RemoveEmpty or Clear. Changes to the list set m_Changed, and FillPacket resets it.
 */
#include "Server/param/Repository.h"

#include <algorithm>
#include <limits>

#include "Server/param/ModelCatalog.h"
#include "Server/param/ObjectPlacer.h"
#include "core/Assert.h"

namespace {

// Amounts come from scripts and saved files; sums that leave the int32 range stop at its ends.
int32_t ClampAmount(int64_t amount) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(amount, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

constexpr float kDiagonal = 0.70710677f;
// Unit vectors, the four axes first; the diagonals use 0.7071 per component so that they are as
// long as the axes.
constexpr CVector kDropDirections[8] = {
    {1.0f, 0.0f, 0.0f},        {-1.0f, 0.0f, 0.0f},        {0.0f, 1.0f, 0.0f},         {0.0f, -1.0f, 0.0f},
    {kDiagonal, kDiagonal, 0}, {-kDiagonal, kDiagonal, 0}, {kDiagonal, -kDiagonal, 0}, {-kDiagonal, -kDiagonal, 0},
};
constexpr float kDropSpacing = 3.0f;
// The owner of objects that lie on the ground for anyone to take.
constexpr int32_t kNeutralOwner = 1000;

// Keeps the low 16 bits, low byte first: 300 is written as 2c 01, -1 as ff ff, and 70000 as 70 11,
// which reads back as 4464.
void PutLittleEndian16(std::span<uint8_t> record, int offset, int32_t value) {
  auto bits = static_cast<uint16_t>(value);
  record[static_cast<std::size_t>(offset)] = static_cast<uint8_t>(bits & 0xff);
  record[static_cast<std::size_t>(offset) + 1] = static_cast<uint8_t>(bits >> 8);
}

}  // namespace

RepositoryItem::RepositoryItem(int32_t modelNum, int32_t amount) : ModelNum(modelNum), Amount(amount) {
  // After the assertion the item still holds the given number and amount; only the resource type
  // is not looked up.
  if (!model_catalog::Contains(modelNum)) {
    ::vok::AssertFailed("m_Models.size() > modelNum", __FILE__, __LINE__);
    return;
  }
  ResourceType = model_catalog::ResourceTypeOf(modelNum);
}

// The lowest chest model number with the resource type wins; a default item comes back when there
// is none.
RepositoryItem RepositoryItem::FromResourceType(int32_t resourceType, int32_t amount) {
  int32_t count = model_catalog::Count();
  for (int32_t modelNum = 0; modelNum < count; ++modelNum) {
    if (model_catalog::IsChest(modelNum) && g_ModelCatalog->GetChestResourceType(modelNum) == resourceType) {
      return RepositoryItem(modelNum, resourceType, amount);
    }
  }
  return RepositoryItem();
}

Repository& Repository::operator=(const Repository& other) {
  if (this != &other) m_Items = other.m_Items;
  // Set even for self-assignment, and not copied from the other: the flag belongs to this
  // repository.
  m_Changed = true;
  return *this;
}

// Slots with amount 0 or less do not count, so a repository can be empty while GetSize is above 0.
bool Repository::IsEmpty() const {
  return std::none_of(m_Items.begin(), m_Items.end(), [](const RepositoryItem& item) { return item.Amount > 0; });
}

int32_t Repository::FindByModel(int32_t modelNum) const {
  for (int32_t i = 0; i < GetSize(); ++i) {
    if (m_Items[static_cast<std::size_t>(i)].ModelNum == modelNum) return i;
  }
  return -1;
}

int32_t Repository::FindByResourceType(int32_t resourceType) const {
  for (int32_t i = 0; i < GetSize(); ++i) {
    if (m_Items[static_cast<std::size_t>(i)].ResourceType == resourceType) return i;
  }
  return -1;
}

// A search that found nothing passes -1 on to here, and GetItem turns it into the amount of a
// default item.
int32_t Repository::GetAmountAt(int32_t index) const { return GetItem(index).Amount; }

int32_t Repository::GetAmountByModel(int32_t modelNum) const { return GetAmountAt(FindByModel(modelNum)); }

int32_t Repository::GetAmountByResourceType(int32_t resourceType) const {
  return GetAmountAt(FindByResourceType(resourceType));
}

RepositoryItem Repository::GetItem(int32_t index) const {
  if (index < 0 || index >= GetSize()) return RepositoryItem();
  return m_Items[static_cast<std::size_t>(index)];
}

void Repository::AddItem(const RepositoryItem& item) {
  m_Changed = true;
  int32_t index = FindByModel(item.ModelNum);
  if (index < 0) {
    m_Items.push_back(item);
    return;
  }
  RepositoryItem& held = m_Items[static_cast<std::size_t>(index)];
  // Summed in 64 bits, so 2147483647 + 1 stays at 2147483647 instead of wrapping. The held item
  // keeps its own resource type.
  held.Amount = ClampAmount(static_cast<int64_t>(held.Amount) + item.Amount);
}

void Repository::SetItem(int32_t index, const RepositoryItem& item) {
  if (index < 0 || index >= GetSize()) return;
  // Replaces the slot without looking for the same model elsewhere; searches by model would then
  // find only the first of the two.
  m_Items[static_cast<std::size_t>(index)] = item;
  m_Changed = true;
}

RepositoryItem Repository::ExtractItem(int32_t index) {
  if (index < 0 || index >= GetSize()) return RepositoryItem();
  RepositoryItem& held = m_Items[static_cast<std::size_t>(index)];
  RepositoryItem taken = held;
  // The slot stays in the list, which lets TakeAll walk by index while it extracts.
  held.Amount = 0;
  m_Changed = true;
  return taken;
}

int32_t Repository::TakeFromItem(int32_t index, int32_t n) {
  if (index < 0 || index >= GetSize()) return 0;
  RepositoryItem& held = m_Items[static_cast<std::size_t>(index)];
  // Takes at most what is there: 5 held and 8 wanted gives 5 and leaves 0; 8 held and 5 wanted
  // gives 5 and leaves 3. A negative n raises the amount, hence the clamped 64-bit difference.
  int32_t taken = held.Amount < n ? held.Amount : n;
  held.Amount = held.Amount < n ? 0 : ClampAmount(static_cast<int64_t>(held.Amount) - n);
  if (taken != 0) m_Changed = true;
  return taken;
}

int32_t Repository::Subtract(const RepositoryItem& item) { return SubtractByModel(item.ModelNum, item.Amount); }

int32_t Repository::SubtractByModel(int32_t modelNum, int32_t n) { return TakeFromItem(FindByModel(modelNum), n); }

int32_t Repository::SubtractByResourceType(int32_t resourceType, int32_t n) {
  return TakeFromItem(FindByResourceType(resourceType), n);
}

int32_t Repository::SubtractAt(int32_t index, int32_t n) { return TakeFromItem(index, n); }

void Repository::RemoveEmpty() {
  // Later items move down, so indices obtained before this call no longer fit.
  auto erased = std::erase_if(m_Items, [](const RepositoryItem& item) { return item.Amount <= 0; });
  if (erased > 0) m_Changed = true;
}

void Repository::Clear() {
  m_Items.clear();
  m_Changed = true;
}

void Repository::TakeAll(Repository& other) {
  m_Changed = true;
  // Taking from itself would empty the list: every item is merged back into itself and the
  // list is then cleared as "the other".
  if (&other == this) return;
  for (int32_t i = 0; i < other.GetSize(); ++i) {
    RepositoryItem item = other.ExtractItem(i);
    // Items with nothing in them are not carried over; they vanish when the other list is cleared.
    if (item.Amount > 0) AddItem(item);
  }
  other.Clear();
}

void Repository::TakeFrom(Repository& other, int32_t modelNum, int32_t n) {
  if (other.FindByModel(modelNum) < 0) return;
  int32_t taken = other.SubtractByModel(modelNum, n);
  // Adds what was really taken, which can be less than n. The new item looks up its resource type
  // from the model number.
  if (taken > 0) AddItem(RepositoryItem(modelNum, taken));
}

void Repository::CreateObjectFor(const RepositoryItem& item, const CVector& position) {
  CStr name = model_catalog::NameOf(static_cast<uint32_t>(item.ModelNum));
  int32_t objId = g_ObjectPlacer->CreateNewObject(item.ModelNum, name, position, 0.0f, -1, kNeutralOwner);
  g_ObjectPlacer->SetChestAmount(objId, item.Amount);
}

void Repository::DropItemAt(int32_t index, const CVector& position) {
  VOK_ASSERT(g_ObjectPlacer);
  if (!g_ObjectPlacer || index < 0 || index >= GetSize()) return;
  RepositoryItem& held = m_Items[static_cast<std::size_t>(index)];
  // An emptied slot creates no object, so dropping the same index twice places it once.
  if (held.Amount <= 0) return;
  CreateObjectFor(held, position);
  held.Amount = 0;
  m_Changed = true;
}

void Repository::DropToGround(const CVector& position) {
  VOK_ASSERT(g_ObjectPlacer);
  if (!g_ObjectPlacer) return;
  for (std::size_t a = 0; a < m_Items.size(); ++a) {
    const RepositoryItem& item = m_Items[a];
    if (item.Amount <= 0) continue;
    // Eight slots fill a ring and the next eight lie one spacing further out: slot 0 aims 3 units
    // away along +x, slot 8 aims 6 units away in the same direction. Skipped empty slots leave
    // their direction unused.
    auto ring = static_cast<float>(a / 8 + 1);
    CVector candidate = position + kDropDirections[a % 8] * ring * kDropSpacing;
    CreateObjectFor(item, g_ObjectPlacer->FindFreePlace(candidate, kDropSpacing));
  }
  Clear();
}

void Repository::FillPacket(std::span<uint8_t> record) {
  VOK_ASSERT(record.size() >= PACKET_SIZE);
  if (record.size() < PACKET_SIZE) return;
  // Reset only after the size check, so a record that is too short leaves the change still to be
  // sent.
  m_Changed = false;
  for (int32_t i = 0; i < PACKET_ITEMS; ++i) {
    RepositoryItem item = GetItem(i);
    // Models start at byte 7 and amounts at byte 23, two bytes each: item 2 uses bytes 11-12 and
    // 27-28. Places past the end of the list are filled from a default item, and items from
    // PACKET_ITEMS on are not written.
    PutLittleEndian16(record, 7 + 2 * i, item.ModelNum);
    PutLittleEndian16(record, 23 + 2 * i, item.Amount);
  }
}
