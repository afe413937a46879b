#pragma once
// What replacing a file safely takes of the system: a fresh file of a unique name beside the
// target, the target's permissions carried over, an atomic rename over the target and a
// flush of the folder so that the rename survives a power cut. Paths are used as given (no
// case lookup); errors are the system's error numbers.

#include <cstdint>
#include <string>

namespace plat {

// Creates an empty file "<folder>/<prefix><unique part>" that did not exist before (an empty
// folder is the working directory); path receives its name. false with error set when the
// folder cannot take a new file.
bool CreateUniqueFile(const std::string& folder, const std::string& prefix, std::string& path, int32_t& error);
// Replaces to with from in one step: another process sees either file, never neither.
bool RenameFile(const std::string& from, const std::string& to, int32_t& error);
bool RemoveFile(const std::string& path);
// Makes renames and creations inside the folder durable.
bool SyncFolder(const std::string& folder);
// An existing file that nobody may write, like a file with the read-only attribute.
bool IsReadOnlyFile(const std::string& path);
// Gives to the permission bits of from; false when either is missing.
bool CopyFileMode(const std::string& from, const std::string& to);
// The path made absolute against the working directory; absolute paths stay as they are.
std::string AbsolutePath(const std::string& path);
// The folder part of a path ("" when it has none, "/" for a file in the root).
std::string FolderOf(const std::string& path);

}  // namespace plat
