/*
 * Turns the configured code page name into a page number and keeps that page's record in
 * g_codepage, which both getters read. Until SetCodepage has run, they return the zeroed record.
 */
#include "engine/app/Codepage.h"

#include <cstdlib>
#include <cstring>

#include "core/EngineCfg.h"
#include "core/Kernel.h"
#include "core/Log.h"

namespace {

constexpr const char* kUtf8Name = "CP_UTF8";
constexpr const char* kWindowsPrefix = "windows-";

plat::CodePageInfo g_codepage;

// "windows-1251" gives 1251. CP_ACP doubles as the answer for an unknown name, and for a prefix
// followed by no positive number, since atoi then gives 0 or less.
plat::CodePage PageOfName(const char* name) {
  if (std::strcmp(name, kUtf8Name) == 0) return plat::CP_UTF8;
  const std::size_t prefix = std::strlen(kWindowsPrefix);
  if (std::strncmp(name, kWindowsPrefix, prefix) != 0) return plat::CP_ACP;
  const int number = std::atoi(name + prefix);
  return number > 0 ? static_cast<plat::CodePage>(number) : plat::CP_ACP;
}

}  // namespace

void SetCodepage() {
  const char* name = g_Kernel->GetEngineCfg().m_codePageName.GetText();
  // The ANSI page is the configured one wherever the converter knows its name.
  plat::SetAnsiCodePage(name);
  const plat::CodePage page = PageOfName(name);
  if (page == plat::CP_ACP) {
    VOK_LOG(LOG_INFO, CStr("SetCodepage -- code page is not supported : ") + name +
                          " forcing ANSI, some chars will be not available");
  }
  // The ANSI page is set before this lookup, so that CP_ACP can resolve to it.
  plat::GetCodePageInfo(page, g_codepage);
  VOK_LOG(LOG_INFO, CStr("SetCodepage -- using codepage ") + CStr(static_cast<unsigned>(g_codepage.codePage)) +
                        " '" + g_codepage.name + "'");
}

const plat::CodePageInfo& GetCodepageInfo() { return g_codepage; }

plat::CodePage GetEngineCodepage() { return g_codepage.codePage; }
