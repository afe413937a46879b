// The game data files of a level, read from memory: the input holds a models file, a
// Properties file and a "relationship" element, separated by zero bytes (a missing part is
// empty). The models load into a container installed as the game's, with the troop models'
// records. The models text is also read as the two display-name files. A narrow relation table
// is saved and read again, and must give every pair the relation it had. The engine and the AI
// manager are the tests' stubs and live as long as the process. Unit and troop models load their
// records: every unit level read must have ShotDist <= AttackRadius <= fov, and every unit model
// kept a positive radius, hit points and attack delay.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GObjContainer.h"
#include "Server/gameserver/GRelationship.h"
#include "Server/gameserver/GameDataFiles.h"
#include "Server/gameserver/GameRules.h"
#include "Server/param/GPerkTable.h"
#include "Server/support/StubAIServices.h"
#include "Server/support/StubServerEngine.h"
#include "Server/units/GTroopModelProperties.h"
#include "Server/units/GUnitModelProperties.h"
#include "Server/units/UnitsServerPart.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "fuzz/FuzzInput.h"
#include "tools/gdppack/GdpWriter.h"

namespace {

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

constexpr const char* kModels = "models.xml";
constexpr const char* kProperties = "properties.xml";
constexpr const char* kRelations = "relations.xml";
// The widest relation table that is saved and read again.
constexpr int64_t kCheckedIds = 64;

struct State {
  State() {
    g_Kernel->SetAssertHandler(Trap);
    engine.AnimatedModels = {"Soldier"};
    engine.StaticModels = {"Rock", "Tree", "House", "Chest"};
    engine.Sprites = {"scorch", "rune"};
    ai.Files = {"unit.dm"};
    UnitsServerPart::RegisterUnitClasses();
  }
  StubServerEngine engine;
  StubAIServices ai;
};

std::vector<std::string> Parts(const uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 3) {
      parts.emplace_back();
      continue;
    }
    parts.back() += static_cast<char>(data[i]);
  }
  parts.resize(3);
  return parts;
}

void ServeParts(const std::vector<std::string>& parts) {
  gdp::GdpWriter files;
  const char* names[] = {kModels, kProperties, kRelations};
  for (int i = 0; i < 3; ++i) {
    files.Add(names[i], std::vector<uint8_t>(parts[i].begin(), parts[i].end()), gdp::Storage::Plain);
  }
  fuzzing::ServeFiles(files);
}

void CheckUnitRecord(const GUnitModelProperties& unit) {
  const GUnitLevelProperties defaults;
  for (const GUnitLevelProperties& level : unit.m_props) {
    // A model without "Properties" keeps the constructor's level, which is never clipped.
    const bool untouched = level.fov == defaults.fov && level.AttackRadius == defaults.AttackRadius &&
                           level.ShotDist == defaults.ShotDist;
    if (!untouched && !(level.ShotDist <= level.AttackRadius && level.AttackRadius <= level.fov)) __builtin_trap();
    if (!(level.ColRadius > 0.0f) || !(level.maxhp > 0.0f) || !(level.AttackDelay > 0.0f)) __builtin_trap();
  }
  volatile float first = unit.GetCombatValue(-1);
  volatile float last = unit.GetCombatValue(unit.GetLevelCount());
  (void)first;
  (void)last;
}

void ReadDataFiles() {
  GObjContainer container;
  GObjContainer::SetInstance(&container);
  GModelTable& models = container.m_Models;
  models.DefineGameConstants();
  DisplayNameTable objectNames;
  GameDataFiles files({&models, &container.m_GameRules, &objectNames, &container.m_Perks});
  files.LoadGlobalProperties(kProperties);
  files.LoadModels(kModels);
  files.LoadModelNames(kModels);
  files.LoadObjectNames(kModels);
  for (int32_t i = 0; i < models.GetModelCount(); ++i) {
    const GModelEntry& model = models.GetModel(static_cast<uint32_t>(i));
    if (models.GetModelNum(model.ModelName) > i) __builtin_trap();
    if (model.Properties && model.Properties->m_ModelNum != i) __builtin_trap();
    if (const auto* unit = dynamic_cast<const GUnitModelProperties*>(model.Properties)) CheckUnitRecord(*unit);
    volatile int length = models.GetDisplayNameByNum(static_cast<uint32_t>(i)).length();
    (void)length;
  }
}

void RoundTripRelations() {
  ref_ptr<XmlDocument> document = ReadXmlFile(kRelations, nullptr);
  if (!document) return;
  ref_ptr<XmlNode> element = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(element.get(), "relationship")) return;
  GRelationship relations;
  relations.Load(document.get(), element.get());
  // Saving visits every pair: a wide table costs milliseconds, which would slow every run that
  // finds one. Wide tables are loaded, and the round trip checks the narrow ones.
  if (static_cast<int64_t>(relations.GetMaxPlayerID()) - relations.GetMinPlayerID() >= kCheckedIds) return;

  ref_ptr<XmlDocument> saved = NewXmlDocument();
  ref_ptr<XmlNode> root = saved->CreateNode(XML_ELEMENT, "relationship");
  saved->LinkEndChild(root.get());
  relations.Save(saved.get(), root.get());
  GRelationship reloaded;
  reloaded.Load(saved.get(), root.get());

  const int64_t first = relations.GetMinPlayerID();
  for (int64_t a = first; a <= relations.GetMaxPlayerID(); ++a) {
    for (int64_t b = first; b <= relations.GetMaxPlayerID(); ++b) {
      const auto ia = static_cast<int32_t>(a), ib = static_cast<int32_t>(b);
      if (reloaded.GetRelation(ia, ib) != relations.GetRelation(ia, ib)) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzzing::Kept<State>();
  ServeParts(Parts(data, size));
  ReadDataFiles();
  RoundTripRelations();
  return 0;
}
