#include "core/XmlFileHelpers.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/XmlHandle.h"
#include "core/ref_ptr.h"
#include "platform/fs/File.h"
#include "platform/fs/FileReplace.h"

namespace {

// The name as the data spells it, resolved to the file on disk. The temporary file goes in
// the same folder, so the final rename never crosses file systems.
struct ReplaceTarget {
  std::string path;
  std::string folder;
};

ReplaceTarget ResolveTarget(const char* fileName) {
  ReplaceTarget target;
  target.path = plat::ResolvePathCase(fileName);
  target.folder = plat::FolderOf(target.path);
  return target;
}

// Opened by its absolute path, so the file system opens it directly and does not remember
// the short-lived name as one of its files.
template <class Saved>
bool SaveToTemporary(Saved* document, const std::string& temporary, CStr& error) {
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  CStr shown(temporary.c_str());
  if (!stream || !stream->Open(plat::AbsolutePath(temporary).c_str(), cmn::FILE_MODE_WRITE)) {
    error = CStr("WriteXmlFile: Cannot save config because cannot open temp file ") + shown;
    return false;
  }
  bool saved = document && document->Save(stream.get());
  // Flushed before the rename: a crash afterwards must not leave an empty file in its place.
  saved = stream->Flush() == 0 && saved;
  saved = stream->Close() == 0 && saved;
  if (!saved) error = CStr("WriteXmlFile: Error occured while saving config in ") + shown;
  return saved;
}

int Fail(const std::string& temporary) {
  plat::RemoveFile(temporary);
  return 0;
}

template <class Saved>
int WriteSavedFile(const char* fileName, Saved* document, CStr& error) {
  const char* shownName = fileName ? fileName : "";
  ReplaceTarget target = ResolveTarget(shownName);
  std::string temporary;
  int32_t systemError = 0;
  if (!*shownName || !plat::CreateUniqueFile(target.folder, "temp", temporary, systemError)) {
    error = "WriteXmlFile: Cannot create temp file name, cant save cfg";
    return 0;
  }
  if (!SaveToTemporary(document, temporary, error)) return Fail(temporary);
  if (plat::IsReadOnlyFile(target.path)) {
    error = CStr("WriteXmlFile: Could not delete original file ") + shownName;
    return Fail(temporary);
  }
  plat::CopyFileMode(target.path, temporary);
  if (!plat::RenameFile(temporary, target.path, systemError)) {
    error = CStr("WriteXmlFile: Cannot rename temp file ") + temporary.c_str() + " to " + shownName;
    return Fail(temporary);
  }
  plat::SyncFolder(target.folder);
  return 1;
}

}  // namespace

int WriteXmlFile(const char* fileName, XmlDocument* document, CStr& error) {
  return WriteSavedFile(fileName, document, error);
}

int WriteXmlFile(const char* fileName, XmlHandle* handle, CStr& error) {
  return WriteSavedFile(fileName, handle, error);
}

int ReadXmlIntAttr(int* out, XmlNode* node, const char* name) {
  if (!out || !node || node->IsNull() || !name) return 0;
  const char* text = node->GetAttribute(name);
  if (!text) return 0;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  while (std::isspace(*at)) ++at;
  bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  // Modulo 2^32, so that unsigned values written with "%u" read back as the same bits.
  uint32_t value = 0;
  for (; std::isdigit(*at); ++at) value = value * 10u + static_cast<uint32_t>(*at - '0');
  *out = static_cast<int>(negative ? 0u - value : value);
  return 1;
}

int ReadXmlIntAttr(XmlNode* node, const char* name) {
  int value = 0;
  ReadXmlIntAttr(&value, node, name);
  return value;
}

int ReadXmlFloats(float* out, int count, XmlNode* node, const char* name) {
  if (!out || !node || node->IsNull() || !name) return 0;
  const char* at = node->GetAttribute(name);
  if (!at) return 0;
  int read = 0;
  while (read < count) {
    char* end = nullptr;
    const float value = std::strtof(at, &end);
    if (end == at || !std::isfinite(value)) break;
    out[read++] = value;
    at = end;
  }
  return read;
}
