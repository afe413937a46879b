// GProfile's file: reading, writing and the game settings of "profile.xml".

#include "Server/player/GProfile.h"

#include <string>

#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/XmlChildren.h"
#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "platform/fs/FileReplace.h"

namespace {

// The file parsed; none when it cannot be opened, a document holding the parser's error when
// it cannot be parsed. Profiles live on the disk, written during the run as often as shipped:
// they are opened by their path on disk, which the file layer matches whatever the case of
// its parts.
ref_ptr<XmlDocument> ReadProfileFile(const CStr& path) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  const std::string onDisk = plat::AbsolutePath(path.c_str());
  // No file system, no stream and a file that will not open all give the same empty result.
  if (!stream || !stream->Open(onDisk.c_str(), cmn::FILE_MODE_READ)) return {};
  ref_ptr<XmlDocument> document = NewXmlDocument();
  document->Load(stream.get());
  stream->Close();
  return document;
}

// The first top-level element of the name, none when the document holds none.
ref_ptr<XmlNode> FindRoot(XmlDocument* document, const char* name) {
  ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
  // The node serves as a cursor: NextSibling moves it in place, so the node returned is the one
  // standing on the match.
  for (bool found = document->FirstChild(root.get(), name); found; found = root->NextSibling(root.get(), name)) {
    if (root->IsKind(XML_ELEMENT)) return root;
  }
  return {};
}

// A missing attribute reads as an empty string, so callers cannot tell it from an empty one.
CStr TextAttr(XmlNode* element, const char* name) {
  CStr text;
  ReadTextAttr(element, name, text);
  return text;
}

void SetIntAttr(XmlNode* element, const char* name, int32_t value) {
  element->SetAttribute(name, CStr::format_("%d", value).c_str());
}

}  // namespace

CStr GProfile::FilePath() const { return m_Folder + "\\profile.xml"; }

// m_Folder is kept, because FilePath needs it for the next load or save.
void GProfile::Clear() {
  m_Name = CStr();
  m_ModelName = CStr();
  m_Title = CStr();
  m_CreatedObjects.clear();
  m_Levels.clear();
  m_DialogPause = 0;
  m_GameComplexity = 0;
}

// The old contents go before the file is opened, so a failed load leaves no levels and zeroed
// settings, not the former ones. errorText may be null when the caller needs only the result.
bool GProfile::Load(CStr* errorText) {
  const CStr path = FilePath();
  Clear();
  ref_ptr<XmlDocument> document = ReadProfileFile(path);
  if (!document) {
    if (errorText) *errorText = CStr("Can't open file ") + path + " for read.";
    return false;
  }
  // A file that opened but did not parse still yields a document, so this test must come before
  // anything is read from it.
  if (const char* error = document->GetError()) {
    const CStr text = CStr("Error: cannot parse ") + path + " (" + error + ") ";
    VOK_LOG(LOG_INFO, text);
    if (errorText) *errorText = text;
    return false;
  }
  return ReadDocument(document.get(), errorText);
}

bool GProfile::ReadDocument(XmlDocument* document, CStr* errorText) {
  Clear();
  ref_ptr<XmlNode> profile = FindRoot(document, "Profile");
  if (!profile) {
    VOK_LOG(LOG_INFO, "Wrong saved profile");
    if (errorText) *errorText = "Wrong saved profile";
    return false;
  }
  m_Name = TextAttr(profile.get(), "name");
  m_ModelName = TextAttr(profile.get(), "modelName");
  m_ModelFile = TextAttr(profile.get(), "modelFile");
  m_Title = TextAttr(profile.get(), "title");
  ref_ptr<XmlNode> settings = xml_children::FindChild(document, profile.get(), "GameSettings");
  // FindChild reports a missing child as a null node, not a null pointer, hence IsNull. Without
  // the element both settings keep the zeros from Clear.
  if (!settings->IsNull()) {
    ReadIntAttr(settings.get(), "DialogPause", m_DialogPause);
    ReadIntAttr(settings.get(), "GameComplexity", m_GameComplexity);
  }
  ref_ptr<XmlNode> level = xml_children::FindChild(document, profile.get(), "Level");
  for (; !level->IsNull(); level->NextSibling(level.get(), "Level")) {
    // The entry is made even when the level holds no Player. Two levels of the same name share one
    // entry: the later attributes overwrite the earlier ones, while its children are added to
    // those already there.
    GProfileObject& entry = m_Levels[TextAttr(level.get(), "name")];
    ref_ptr<XmlNode> player = xml_children::FindChild(document, level.get(), "Player");
    if (!player->IsNull()) ReadObject(document, player.get(), entry, 0);
  }
  return true;
}

// Fills target from one element and calls itself for nested ones; the Player element is depth 0
// and its direct Object children depth 1.
void GProfile::ReadObject(XmlDocument* document, XmlNode* element, GProfileObject& target, int32_t depth) const {
  ref_ptr<XmlNode> special = xml_children::FindChild(document, element, "Special");
  if (!special->IsNull()) {
    target.Class = TextAttr(special.get(), "Class");
    target.ModelFile = TextAttr(special.get(), "ModelFile");
  }
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    // Values are kept as text whatever they mean, so the reader needs no list of known attributes.
    if (const char* name = attribute->GetName()) target.Attributes[CStr(name)] = GAIParam(CStr(attribute->GetValue()));
  }
  ref_ptr<XmlNode> child = xml_children::FindChild(document, element, "Object");
  // Bounds the recursion for a deeply nested file. If kMaxDepth were 4, depths 0 to 3 would be
  // read; an object at depth 3 keeps its own attributes but loses its children, as 3 + 1 reaches
  // the limit.
  if (!child->IsNull() && depth + 1 >= kMaxDepth) {
    VOK_LOGF(LOG_INFO, "Error: profile objects nested deeper than %d are not read", kMaxDepth);
    return;
  }
  for (; !child->IsNull(); child->NextSibling(child.get(), "Object")) {
    target.Children.emplace_back();
    // The reference to the new child stays valid during the call, since the recursion adds only to
    // that child's own list and not to target's.
    ReadObject(document, child.get(), target.Children.back(), depth + 1);
  }
}

// Mirrors ReadDocument, so element and attribute names must be changed in both. The document is
// built from the members alone; anything else an existing file held is not carried over.
ref_ptr<XmlDocument> GProfile::BuildDocument() const {
  ref_ptr<XmlDocument> document = NewXmlDocument();
  ref_ptr<XmlNode> profile = document->CreateNode(XML_ELEMENT, "Profile");
  document->LinkEndChild(profile.get());
  profile->SetAttribute("name", m_Name.c_str());
  profile->SetAttribute("modelName", m_ModelName.c_str());
  profile->SetAttribute("modelFile", m_ModelFile.c_str());
  profile->SetAttribute("title", m_Title.c_str());
  ref_ptr<XmlNode> settings = xml_children::AddChild(document.get(), profile.get(), "GameSettings");
  SetIntAttr(settings.get(), "DialogPause", m_DialogPause);
  SetIntAttr(settings.get(), "GameComplexity", m_GameComplexity);
  for (const auto& [levelName, saved] : m_Levels) {
    ref_ptr<XmlNode> level = xml_children::AddChild(document.get(), profile.get(), "Level");
    level->SetAttribute("name", levelName.c_str());
    WriteObject(document.get(), xml_children::AddChild(document.get(), level.get(), "Player").get(), saved, 0);
  }
  return document;
}

void GProfile::WriteObject(XmlDocument* document, XmlNode* element, const GProfileObject& source,
                           int32_t depth) const {
  // Class and model file sit in their own child element, so a saved attribute that happens to be
  // called Class cannot clash with them.
  ref_ptr<XmlNode> special = xml_children::AddChild(document, element, "Special");
  special->SetAttribute("Class", source.Class.c_str());
  special->SetAttribute("ModelFile", source.ModelFile.c_str());
  for (const auto& [name, value] : source.Attributes) element->SetAttribute(name.c_str(), value.ToString().c_str());
  // The same limit as in ReadObject, so no level is written that the reader would refuse.
  if (depth + 1 >= kMaxDepth) return;
  for (const GProfileObject& child : source.Children) {
    WriteObject(document, xml_children::AddChild(document, element, "Object").get(), child, depth + 1);
  }
}

// Replaces the whole file with the state in memory, levels and settings together; SaveGameSettings
// touches the settings alone.
bool GProfile::Save() {
  const CStr path = FilePath();
  ref_ptr<XmlDocument> document = BuildDocument();
  CStr error;
  if (!WriteXmlFile(path.c_str(), document.get(), error)) {
    VOK_LOG(LOG_INFO, CStr("Can't open file ") + path + " for write. (" + error + ")");
    return false;
  }
  return true;
}

// Changes only the GameSettings element of the given document, adding it if absent, and leaves its
// levels as they were read.
bool GProfile::WriteGameSettings(XmlDocument* document) const {
  ref_ptr<XmlNode> profile = FindRoot(document, "Profile");
  if (!profile) {
    VOK_LOG(LOG_INFO, "Wrong saved profile");
    return false;
  }
  ref_ptr<XmlNode> settings = xml_children::FindChild(document, profile.get(), "GameSettings");
  if (settings->IsNull()) settings = xml_children::AddChild(document, profile.get(), "GameSettings");
  SetIntAttr(settings.get(), "DialogPause", m_DialogPause);
  SetIntAttr(settings.get(), "GameComplexity", m_GameComplexity);
  return true;
}

// Reads the file, changes the settings and writes it back, so levels changed in memory but not yet
// saved stay out of it. It needs an existing file and does not create one.
bool GProfile::SaveGameSettings() {
  const CStr path = FilePath();
  // Tested here for a message of its own, because ReadProfileFile would report it just like a file
  // that cannot be opened.
  if (!g_Kernel->GetFileSystem()) {
    VOK_LOG(LOG_INFO, "Can't create file stream");
    return false;
  }
  ref_ptr<XmlDocument> document = ReadProfileFile(path);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("Can't open file ") + path + " for reading");
    return false;
  }
  // Stopping here matters: writing back a document that was only partly parsed would overwrite the
  // levels on disk.
  if (document->GetError()) {
    VOK_LOG(LOG_INFO, CStr("Error: cannot parse ") + path + " for reading");
    return false;
  }
  if (!WriteGameSettings(document.get())) return false;
  CStr error;
  if (!WriteXmlFile(path.c_str(), document.get(), error)) {
    VOK_LOG(LOG_INFO, CStr("Can't open file ") + path + " for writing (" + error + ")");
    return false;
  }
  return true;
}
