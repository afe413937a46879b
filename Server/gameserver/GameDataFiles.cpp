/*
 * Fills the level's tables from XML files, each table through a pointer given at construction.
 * Every reader gets its parsed document from OpenFile; models and display names go through
 * OpenTop, which also finds the top element, while the properties reader goes on without that
 * element. ReadModelElements walks the folders recursively and hands each model element to
 * ReadModel, which adds an entry to the model table. Model names inside the records are resolved
 * only after the whole file has been walked.
 */
#include "Server/gameserver/GameDataFiles.h"

#include "Server/gameserver/AIServices.h"
#include "Server/gameserver/GModelProperties.h"
#include "Server/gameserver/GModelTable.h"
#include "Server/gameserver/GameRules.h"
#include "Server/param/GPerkTable.h"
#include "Server/gameserver/ServerEngineServices.h"
#include "Server/gameserver/XmlAttributes.h"
#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

// The result of ReadTextAttr is dropped, so callers get the text alone and are not told whether
// the attribute was there.
CStr Attribute(XmlNode* element, const char* name) {
  CStr text;
  ReadTextAttr(element, name, text);
  return text;
}

// The index of the named decision matrix, loading its file when it is not loaded yet. A model
// that names no matrix has none; there is no file to ask for.
int32_t FindOrLoadMatrix(const CStr& name) {
  AIServices* ai = GetAIServices();
  if (name.empty() || !ai) return GModelEntry::kNoMatrix;
  int32_t index = ai->FindMatrix(name.c_str());
  if (index == AIServices::kNoMatrix) {
    ai->LoadMatrix(name.c_str());
    // The second lookup decides whether loading worked; LoadMatrix itself is not asked.
    index = ai->FindMatrix(name.c_str());
  }
  if (index == AIServices::kNoMatrix) VOK_LOG(LOG_INFO, CStr("Error: No Matrix ") + name + " loaded");
  return index;
}

}  // namespace

ref_ptr<XmlDocument> GameDataFiles::OpenFile(const CStr& path) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  // Without a file system the stream stays null and is reported like a file that cannot be opened.
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(path.c_str(), cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, CStr("Error: cannot open ") + path);
    return {};
  }
  ref_ptr<XmlDocument> document = NewXmlDocument();
  document->Load(stream.get());
  // Closed before the error check, so a document that fails to parse leaves no open stream either.
  stream->Close();
  if (const char* error = document->GetError()) {
    VOK_LOG(LOG_INFO, CStr("Error: cannot parse ") + path + " (" + error + ") ");
    return {};
  }
  return document;
}

ref_ptr<XmlNode> GameDataFiles::FindTop(XmlDocument* document, const char* name) {
  ref_ptr<XmlNode> top = document->CreateNode(XML_NONE, nullptr);
  // One node serves as cursor: each step overwrites it with the next sibling of that name. Nodes
  // of another kind are passed over.
  for (bool found = document->FirstChild(top.get(), name); found; found = top->NextSibling(top.get(), name)) {
    if (top->IsKind(XML_ELEMENT)) return top;
  }
  return {};
}

void GameDataFiles::LoadGlobalProperties(const CStr& path) {
  ref_ptr<XmlDocument> document = OpenFile(path);
  if (!document) return;
  ref_ptr<XmlNode> properties = FindTop(document.get(), "Properties");
  // The readers take a missing element as an empty one.
  if (!properties) properties = document->CreateNode(XML_ELEMENT, "Properties");
  // Rules and perks read the same element, and either target may be null without affecting the
  // other.
  if (m_targets.Rules) m_targets.Rules->LoadFromXML(document.get(), properties.get());
  if (m_targets.Perks) m_targets.Perks->LoadFromXML(document.get(), properties.get());
}

void GameDataFiles::LoadModels(const CStr& path) {
  if (!m_targets.Models) return;
  ref_ptr<XmlDocument> document;
  ref_ptr<XmlNode> models = OpenTop(path, "Models", document);
  if (!models) return;
  ReadModelElements(document.get(), models.get());
  GModelTable& table = *m_targets.Models;
  // A second pass, so that a record can name a model that stands later in the file. Entries
  // without a record are skipped.
  for (int32_t i = 0; i < table.GetModelCount(); ++i) {
    if (GModelProperties* record = table.GetModel(static_cast<uint32_t>(i)).Properties) record->ResolveModelNames();
  }
}

void GameDataFiles::ReadModelElements(XmlDocument* document, XmlNode* parent) {
  // Needed here as well as in LoadModels, because this method is public and ReadModel dereferences
  // the table unchecked.
  if (!m_targets.Models) return;
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  for (bool found = parent->FirstChild(child.get(), nullptr); found; found = child->NextSibling(child.get(), nullptr)) {
    if (!child->IsKind(XML_ELEMENT)) continue;
    if (CStr(child->GetValue()) == CStr("Folder")) {
      // The nested call returns nothing, so an unknown Type inside a folder skips the rest of that
      // folder only; the parent reads on with the next sibling.
      ReadModelElements(document, child.get());
      continue;
    }
    if (!ReadModel(document, child.get())) return;
  }
}

// Returns true also for a model it skips or drops, so that its siblings are still read; only an
// unknown Type gives false. The engine model is checked first, so an element lacking it never
// reaches the Type check.
bool GameDataFiles::ReadModel(XmlDocument* document, XmlNode* element) {
  GModelEntry entry;
  entry.ModelName = Attribute(element, "ModelName");
  const CStr modelFile = Attribute(element, "ModelFile");
  entry.EngineModelID = engine_services::ModelNumberByName(modelFile.c_str());
  if (entry.EngineModelID == -1) {
    VOK_LOG(LOG_INFO,
            CStr("Error: No model <") + modelFile + "> in dynamic scene, for model: " + entry.ModelName);
    return true;
  }
  entry.ModelFile = modelFile;
  ReadFloatAttr(element, "Scale", entry.Scale);
  // The clients get the scale in tenths, in one byte.
  if (!(entry.Scale >= 0.0f && entry.Scale < 25.6f)) {
    // Only a warning: the entry keeps its scale. A byte ends at 255, so 25.5 fits as 255 while
    // 25.6 would need 256. The negated test also catches NaN.
    VOK_LOGF(LOG_INFO, "Warning: model %s: its Scale %.3f is outside what the clients are sent (0 to 25.5); it is shown at another size",
             entry.ModelName.c_str(), static_cast<double>(entry.Scale));
  }
  GModelTable& table = *m_targets.Models;
  const CStr type = Attribute(element, "Type");
  // Zero stands for "not found", so a type constant must have at least one bit set to be usable.
  entry.TypeBits = table.FindConstant(type);
  if (entry.TypeBits == 0) {
    VOK_LOG(LOG_INFO, CStr("Error: No Type ") + type + " reserved");
    return false;
  }
  entry.Class = Attribute(element, "Class");
  entry.MatrixIndex = FindOrLoadMatrix(Attribute(element, "DecisionMatrix"));
  entry.ShowModel = 0;
  ReadIntAttr(element, "ShowModel", entry.ShowModel);
  entry.Properties = CreateModelProperties(entry.Class);
  // Added before its record is read, because the record gets the number AddModel returns before
  // LoadFromXML runs. A model whose class yields no record stays in the table without one.
  const int32_t modelNum = table.AddModel(entry);
  if (entry.Properties) {
    entry.Properties->m_ModelNum = modelNum;
    entry.Properties->LoadFromXML(document, element);
    if (!entry.Properties->IsUsable()) {
      VOK_LOG(LOG_INFO, CStr("Error: model ") + entry.ModelName + " refused");
      // Removes the right entry only while this model is still the last, so nothing may add
      // another model between AddModel and here.
      table.DropLastModel();
    }
  }
  return true;
}

// The document goes back through the parameter because callers need it to create further nodes.
ref_ptr<XmlNode> GameDataFiles::OpenTop(const CStr& path, const char* name, ref_ptr<XmlDocument>& document) {
  document = OpenFile(path);
  if (!document) return {};
  ref_ptr<XmlNode> top = FindTop(document.get(), name);
  // The one text serves every file that lacks its element.
  if (!top) VOK_LOG(LOG_INFO, CStr("Error: Tag <models> not found in file: ") + path);
  return top;
}

void GameDataFiles::LoadNames(const CStr& path, const char* top, const NameSetter& set) {
  ref_ptr<XmlDocument> document;
  ref_ptr<XmlNode> names = OpenTop(path, top, document);
  if (!names) return;
  ref_ptr<XmlNode> item = document->CreateNode(XML_NONE, nullptr);
  for (bool found = names->FirstChild(item.get(), "Item"); found; found = item->NextSibling(item.get(), "Item")) {
    if (!item->IsKind(XML_ELEMENT)) continue;
    CStrW text;
    // The bytes are read in the system's ANSI code page, so text beyond ASCII depends on the
    // machine's setting.
    text.FromCStr(Attribute(item.get(), "value"), plat::CP_ACP);
    set(Attribute(item.get(), "id"), text);
  }
}

void GameDataFiles::LoadModelNames(const CStr& path) {
  if (!m_targets.Models) return;
  GModelTable& table = *m_targets.Models;
  LoadNames(path, "ModelNames", [&](const CStr& id, const CStrW& text) { table.SetDisplayName(id, text); });
}

void GameDataFiles::LoadObjectNames(const CStr& path) {
  if (!m_targets.ObjectNames) return;
  DisplayNameTable& table = *m_targets.ObjectNames;
  // When an id occurs twice, the later item's text replaces the earlier one.
  LoadNames(path, "ObjectNames", [&](const CStr& id, const CStrW& text) { table[id] = text; });
}
