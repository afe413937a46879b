// Scene node files: the input is a world file and a prefab file, split at the first zero byte
// (no zero byte: the whole input is the world and the prefab file is empty). Both are served
// from memory with a prefab list naming the prefab file twice, so that extern references
// ("props.xml:name") and the prefab table read it. The world is read and saved three times,
// each time from what the previous save wrote. What a save writes must read back; the first
// save may still lose what its number forms round away (an origin of 1e-9 is written as
// "0.000" and then left out), so from the second save on the bytes must stay the same.
// Every prefab of the table is copied and dropped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "engine/app/DataServer.h"
#include "engine/scene/Node.h"
#include "engine/scene/PrefabTable.h"
#include "engine/scene/SceneClasses.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/WorldFile.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzItemServer.h"

namespace {

constexpr const char* kWorld = "world.xml";
constexpr const char* kProps = "props.xml";
constexpr const char* kList = "prefabs.xml";
constexpr const char* kListText =
    "<PrefabFiles><Item file=\"props.xml\"/><Item file=\"missing.xml\"/><Item file=\"props.xml\"/></PrefabFiles>";

void Trap(const CStr&, const CStr&) { __builtin_trap(); }

// The world element of the file served under kWorld, saved; empty when nothing was read.
std::string SavedWorld() {
  auto root = std::make_unique<Node>();
  if (!ReadWorldFile(root.get(), kWorld)) return std::string();
  root->UpdateTransform(false, true);
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> world = document->CreateNode(XML_ELEMENT, "World");
  root->WriteToXmlNode(document.get(), world.get());
  document->LinkEndChild(world.get());
  world = nullptr;
  ref_ptr<fuzzing::StringSink> saved(new fuzzing::StringSink());
  if (!document->Save(saved.get())) __builtin_trap();
  return saved->Bytes();
}

void Serve(const std::string& world, const std::string& props) {
  gdp::GdpWriter files;
  auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
  files.Add(kWorld, bytes(world), gdp::Storage::Plain);
  files.Add(kProps, bytes(props), gdp::Storage::Plain);
  files.Add(kList, bytes(kListText), gdp::Storage::Plain);
  fuzzing::ServeFiles(files);
}

void CopyEveryPrefab() {
  PrefabTable table;
  table.CreatePrefabsFromFile(kList);
  for (int number = -1; number <= table.Count(); ++number) {
    std::unique_ptr<Node> copy(table.GetPrefab(number));
    if (copy) copy->UpdateTransform(true, true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kernel::Instance()->SetAssertHandler(Trap);
  // Kept between runs: the node classes and one server per slot.
  static fuzzing::FuzzItemServer* servers = [] {
    RegisterSceneClasses();
    auto* made = new fuzzing::FuzzItemServer[SERVER_COUNT];
    for (int slot = 0; slot < SERVER_COUNT; ++slot) SetSceneServer(static_cast<ItemServerSlot>(slot), &made[slot]);
    return made;
  }();
  (void)servers;

  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string world = input.substr(0, split);
  const std::string props = split == std::string::npos ? std::string() : input.substr(split + 1);
  Serve(world, props);
  CopyEveryPrefab();
  const std::string first = SavedWorld();
  if (first.empty()) return 0;
  Serve(first, props);
  const std::string second = SavedWorld();
  if (second.empty()) __builtin_trap();
  Serve(second, props);
  if (SavedWorld() != second) __builtin_trap();
  return 0;
}
