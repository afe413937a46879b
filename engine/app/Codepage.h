#pragma once
// The engine's code page: chosen once at start-up from the configuration variable
// codePageName, and used by every conversion of narrow engine text to wide interface text.

#include "platform/codepage/CodePageInfo.h"

// "CP_UTF8" selects UTF-8, "windows-" followed by a number that page; anything else falls
// back, with a warning in the log, to the ANSI page (the page the name itself stands for
// when the converter knows it). A page the system does not have leaves the record as it was.
void SetCodepage();
// The record of the current page; all zero until SetCodepage found one.
const plat::CodePageInfo& GetCodepageInfo();
// The page to convert interface text with.
plat::CodePage GetEngineCodepage();
