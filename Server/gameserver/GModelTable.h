#pragma once
// GModelTable: the models of a level, numbered from 0 in the load order of the models file,
// with their display names and the named TYPE_, GROUP_ and PROF_ constants. Model numbers
// travel in packets, saves and script calls, so that order fixes them for the whole game.
// Names compare byte for byte, case-sensitively.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Server/gameserver/DisplayNames.h"
#include "Server/param/ModelCatalog.h"
#include "core/stringW.h"
#include "core/stringvok.h"

class GModelProperties;

struct GModelEntry {
  static constexpr int32_t kNoMatrix = 0xFFFF;

  CStr ModelName;
  // The engine model number of ModelFile; copied into each object made from the model.
  int32_t EngineModelID = -1;
  CStr ModelFile;
  float Scale = 0.0f;
  // The value of the model's TYPE_ constant.
  int32_t TypeBits = 0;
  // The run-time class of the model's objects.
  CStr Class;
  // The model's AI decision matrix in the AI manager.
  int32_t MatrixIndex = kNoMatrix;
  int32_t ShowModel = 1;
  // The class-specific properties; owned by the table, so copies of an entry share it.
  GModelProperties* Properties = nullptr;
};

class GModelTable final : public IModelCatalog {
 public:
  GModelTable();
  // Deletes the records.
  ~GModelTable();
  GModelTable(const GModelTable&) = delete;
  GModelTable& operator=(const GModelTable&) = delete;

  // The number must be below the entry count (an assertion reports a larger one).
  const GModelEntry& GetModel(uint32_t modelNum) const;
  // Appends the entry and returns its model number; the table owns its record from now on.
  int32_t AddModel(const GModelEntry& entry);
  // Deletes the last entry and its record (a model the loader refuses); nothing when empty.
  void DropLastModel();

  // IModelCatalog.
  int32_t GetModelCount() const override { return static_cast<int32_t>(m_Models.size()); }
  // "Unknown" out of range.
  CStr GetModelName(uint32_t modelNum) const override;
  // -1, with an error line in the log, when no model has the name.
  int32_t GetModelNum(const CStr& name) const override;
  // An assertion and an empty text out of range.
  CStr GetClassName(int32_t modelNum) const override;
  int32_t GetChestResourceType(int32_t modelNum) const override;

  // kNoMatrix out of range.
  int32_t GetMatrixIndex(uint32_t modelNum) const;

  // The ModelNames text of the name when it has one that is not empty, else the name itself.
  CStrW GetDisplayName(const CStr& modelName) const;
  // The same by number; the number must be in range when the model has no display text.
  CStrW GetDisplayNameByNum(uint32_t modelNum) const;
  // A later text for the same name replaces the earlier one.
  void SetDisplayName(const CStr& modelName, const CStrW& text);

  // TYPE_ constants, kept in definition order.
  void SetConstant(const CStr& name, int32_t value);
  // 0 when no type constant has the name.
  int32_t FindConstant(const CStr& name) const;
  // The first type constant of exactly that value, "Undefined" when none.
  CStr GetConstantName(int32_t value) const;
  // GROUP_ and PROF_ constants.
  void SetGroup(const CStr& name, int32_t value) { m_groups[name] = value; }
  void SetProfession(const CStr& name, int32_t value) { m_professions[name] = value; }
  int32_t FindGroup(const CStr& name) const;
  int32_t FindProfession(const CStr& name) const;
  // Defines the game's TYPE_, GROUP_ and PROF_ constants.
  void DefineGameConstants();

  // Empties the display names and the constants, deletes every record, then drops the entries.
  void Clear();

 private:
  DisplayNameTable m_displayNames;
  std::vector<std::pair<CStr, int32_t>> m_constants;
  std::vector<GModelEntry> m_Models;
  std::map<CStr, int32_t> m_groups;
  std::map<CStr, int32_t> m_professions;
};
