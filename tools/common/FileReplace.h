#pragma once
// Writing a whole file so that readers never see it half written.

#include <string>

namespace toolfiles {

// Writes bytes to a temporary file beside path and renames it over path; false on failure,
// leaving an existing file as it was.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);

}  // namespace toolfiles
