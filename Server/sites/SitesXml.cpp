/*
 * Turns id lists into attribute text and back, and screens out numbers that are not finite.
 */
#include "Server/sites/SitesXml.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/Log.h"

namespace sites_xml {

CStr FormatIds(const std::vector<int32_t>& ids) {
  CStr text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i != 0) text += " ";
    text += CStr::format_("%d", ids[i]);
  }
  return text;
}

std::vector<int32_t> ParseIds(const char* text) {
  std::vector<int32_t> ids;
  if (!text) return ids;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would reject a good
    // id.
    errno = 0;
    const long long value = std::strtoll(p, &end, 10);
    // The number must fill its token: "12 7x 30" gives 12 and 30, because strtoll stops at the x.
    const bool whole = end != p && (*end == 0 || *end == ' ' || *end == '\t') && errno == 0;
    if (whole && value != -1 && value >= INT32_MIN && value <= INT32_MAX) ids.push_back(static_cast<int32_t>(value));
    while (*p && *p != ' ' && *p != '\t') ++p;
  }
  return ids;
}

bool FiniteValue(const char* what, const CStr& objectName, float value) {
  if (std::isfinite(value)) return true;
  VOK_LOGF(LOG_INFO, "Error: %s of %s: the value is not a finite number; it is ignored", what, objectName.c_str());
  return false;
}

}  // namespace sites_xml
