// The console's files: config.cfg, and the text dumps and command files of conDump and
// conExec.

#include <algorithm>
#include <cstring>
#include <string>

#include "core/CVar.h"
#include "core/Console.h"
#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"

namespace {

constexpr const char* kConfigElement = "config";
constexpr int32_t kDumpLineLimit = 1023;
// conExec files running inside each other.
constexpr int32_t kMaxExecDepth = 16;

ref_ptr<cmn::FileStream> OpenStream(const char* name, int mode) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(name, mode)) return nullptr;
  return stream;
}

// A name picks any node whose value equals it: skip comments and text that say "config".
bool FindConfigElement(XmlDocument* document, XmlNode* cursor) {
  bool found = document->FirstChild(cursor, kConfigElement);
  while (found && !cursor->IsKind(XML_ELEMENT)) found = cursor->NextSibling(cursor, kConfigElement);
  return found;
}

// One comparison per line: most of a fresh ring is blank.
bool IsBlank(const char* line, int32_t columns) {
  static const std::string kSpaces(kDumpLineLimit, ' ');
  return std::memcmp(line, kSpaces.data(), static_cast<std::size_t>(columns)) == 0;
}

}  // namespace

bool vokConsole::LoadConfig(const char* fileName) {
  const char* name = fileName ? fileName : "";
  CStr error;
  ref_ptr<XmlDocument> document = ReadXmlFile(name, &error);
  if (!document) {
    VOK_LOG(LOG_INFO, CStr("Console:: cannot load ") + name + " err: " + error);
    return false;
  }
  ref_ptr<XmlNode> config = document->CreateNode(XML_NONE, nullptr);
  if (!FindConfigElement(document.get(), config.get())) {
    VOK_LOG(LOG_INFO, CStr("Config:: cannot find 'config' node"));
    return false;
  }
  ref_ptr<XmlAttribute> attribute = config->CreateAttributeCursor();
  for (bool more = config->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    const char* key = attribute->GetName();
    const char* value = attribute->GetValue() ? attribute->GetValue() : "";
    Store(key, value);
    if (CVar* var = FindVariable(key)) var->SetValue(value);
  }
  return true;
}

// Stored values that no registered variable took are written after the variables, so that
// the setting of a part that did not run this time survives the save.
ref_ptr<XmlDocument> vokConsole::ConfigDocument() const {
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  ref_ptr<XmlNode> config = document->CreateNode(XML_ELEMENT, kConfigElement);
  for (const CVar* var : m_variables) config->SetAttribute(var->GetName(), var->GetText());
  for (const StoredConfigValue& stored : m_stored) {
    if (!FindVariable(stored.name.c_str())) config->SetAttribute(stored.name.c_str(), stored.value.c_str());
  }
  document->LinkEndChild(config.get());
  return document;
}

void vokConsole::ResetConfig() {
  for (CVar* var : m_variables) {
    if (CStr::my_strcmp(var->GetText(), var->GetDefault()) != 0) var->SetValue(var->GetDefault());
  }
  m_stored.clear();
  m_storedByName.clear();
}

bool vokConsole::SaveConfig(const char* fileName) {
  const char* name = fileName ? fileName : "";
  CStr error;
  if (!WriteXmlFile(name, ConfigDocument().get(), error)) {
    VOK_LOG(LOG_ERROR, CStr("Console:: cannot save ") + name + " err: " + error);
    return false;
  }
  return true;
}

// From the oldest line the ring holds, blank lines before the first text skipped; trailing
// spaces go and every character loses its top bit. The text goes out in one write.
bool vokConsole::Dump(const char* fileName) {
  if (m_state == STATE_NONE) return false;
  ref_ptr<cmn::FileStream> stream = OpenStream(fileName, cmn::FILE_MODE_WRITE);
  if (!stream) return false;
  const int32_t current = m_text.GetCurrentLine();
  const int32_t columns = std::min(m_text.GetColumns(), kDumpLineLimit);
  int32_t n = std::max(current - m_text.GetRows() + 1, 0);
  while (n < current && IsBlank(m_text.Line(n), columns)) ++n;
  std::string text;
  for (; n <= current; ++n) {
    const char* line = m_text.Line(n);
    int32_t length = columns;
    while (length > 0 && line[length - 1] == ' ') --length;
    for (int32_t i = 0; i < length; ++i) {
      const char c = static_cast<char>(line[i] & 0x7F);
      // A character that is 0 without its top bit ends the line.
      if (c == '\0') break;
      text += c;
    }
    text += '\n';
  }
  const bool written = stream->Write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
  return stream->Close() == 0 && written;
}

// Every line goes through the editor as if typed: echoed, kept in the history, submitted.
// A file that is already running is not run again: a file that runs itself, even twice
// over, would otherwise multiply its runs with every level.
void vokConsole::Exec(const char* fileName) {
  const char* name = fileName ? fileName : "";
  const CStr key = LowerCase(name);
  if (std::find(m_execFiles.begin(), m_execFiles.end(), key) != m_execFiles.end()) {
    Print(CStr("Error: vokConsole::Exec - ") + name + " is already running\n");
    return;
  }
  if (static_cast<int32_t>(m_execFiles.size()) >= kMaxExecDepth) {
    Print(CStr("Error: vokConsole::Exec - command files nest too deeply, ") + name + " was not run\n");
    return;
  }
  ref_ptr<cmn::FileStream> stream = OpenStream(name, cmn::FILE_MODE_READ);
  if (!stream) {
    Print(CStr("Could not run file ") + name + "\n");
    return;
  }
  m_execFiles.push_back(key);
  CStr line;
  while (!stream->IsEOF() && stream->ReadLine(line)) {
    const char* text = line.c_str();
    text += std::strspn(text, " \t");
    if (*text == '#') continue;
    TypeText(text);
    OnKey(CONKEY_ENTER);
  }
  stream->Close();
  m_execFiles.pop_back();
}
