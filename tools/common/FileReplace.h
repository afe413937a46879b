#pragma once
// Writing a whole file so that readers never see it half written.

#include <string>

namespace toolfiles {

// Writes bytes to a temporary file beside path and renames it over path; false on failure,
// leaving an existing file as it was.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

// Writes bytes at root/path, making the folders of path first; false, with a line naming the
// tool and the path on standard error, on failure.
bool WriteFileBelow(const char* tool, const std::string& root, const std::string& path, const std::string& bytes);

}  // namespace toolfiles
