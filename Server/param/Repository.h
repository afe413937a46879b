#pragma once
// The things a game object carries or stores (artifacts and resources of troops, towns,
// lairs, the contents of chests): items of a model with an amount, one item per model.

#include <cstdint>
#include <span>
#include <vector>

#include "core/CVector.h"

struct RepositoryItem {
  int32_t ModelNum = -1;
  // The chest resource type when the model is a chest, else -1.
  int32_t ResourceType = -1;
  int32_t Amount = 0;

  // The empty item.
  RepositoryItem() = default;
  // The resource type comes from the model table; the model must exist.
  RepositoryItem(int32_t modelNum, int32_t amount);
  RepositoryItem(int32_t modelNum, int32_t resourceType, int32_t amount)
      : ModelNum(modelNum), ResourceType(resourceType), Amount(amount) {}

  // An item of the first chest model of that resource type; the empty item when none is.
  static RepositoryItem FromResourceType(int32_t resourceType, int32_t amount);
};

class Repository {
 public:
  // Total length of the PACKET_REPOSITORY record that FillPacket writes into.
  static constexpr int PACKET_SIZE = 39;
  // Items that a PACKET_REPOSITORY record holds.
  static constexpr int PACKET_ITEMS = 8;

  Repository() = default;
  Repository(const Repository& other) = default;
  // Takes the other's items; the list counts as changed whatever the other's flag was.
  Repository& operator=(const Repository& other);

  int32_t GetSize() const { return static_cast<int32_t>(m_Items.size()); }
  // True when no item has a positive amount.
  bool IsEmpty() const;
  bool IsChanged() const { return m_Changed; }

  // Index of the first matching item, -1 when none.
  int32_t FindByModel(int32_t modelNum) const;
  int32_t FindByResourceType(int32_t resourceType) const;
  // 0 when out of range or absent.
  int32_t GetAmountAt(int32_t index) const;
  int32_t GetAmountByModel(int32_t modelNum) const;
  int32_t GetAmountByResourceType(int32_t resourceType) const;
  // The empty item out of range.
  RepositoryItem GetItem(int32_t index) const;

  // Merges into the item of the same model, or appends (even an item of amount 0).
  void AddItem(const RepositoryItem& item);
  void SetItem(int32_t index, const RepositoryItem& item);
  // The item as it was; it stays in the list with amount 0.
  RepositoryItem ExtractItem(int32_t index);

  // Each takes at most n from the item found and returns what it took (0 when none is found).
  int32_t Subtract(const RepositoryItem& item);
  int32_t SubtractByModel(int32_t modelNum, int32_t n);
  int32_t SubtractByResourceType(int32_t resourceType, int32_t n);
  int32_t SubtractAt(int32_t index, int32_t n);

  // Erases the items of amount 0 or less, keeping the order of the others.
  void RemoveEmpty();
  void Clear();
  // Moves every item of other with a positive amount into this one; other ends empty.
  void TakeAll(Repository& other);
  // Moves up to n of the model from other into this one.
  void TakeFrom(Repository& other, int32_t modelNum, int32_t n);

  // Put items on the ground as new objects (chests get the item's amount).
  void DropItemAt(int32_t index, const CVector& position);
  // Rings of eight around the position, radius 3 for the first eight items, 6 for the next...
  void DropToGround(const CVector& position);

  // Writes the first eight items into bytes 7..38 of a PACKET_REPOSITORY record and marks the
  // list as sent; the caller fills the header and the list number (bytes 0..6).
  void FillPacket(std::span<uint8_t> record);

 private:
  int32_t TakeFromItem(int32_t index, int32_t n);
  static void CreateObjectFor(const RepositoryItem& item, const CVector& position);

  bool m_Changed = false;
  std::vector<RepositoryItem> m_Items;
};
