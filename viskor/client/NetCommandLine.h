#pragma once
// NetCommandLine: the network switches of the command line. "-connect", "-port", "-name" and
// "-mage" each take the argument after them (a later one overrides an earlier one; a switch
// at the end keeps its default); a non-empty address joins that host, an empty one hosts.

#include <cstdint>
#include <vector>

#include "core/stringvok.h"

struct NetCommandLine {
  CStr address;
  // The port typed; 0 when absent, 0 or not a number: the configured port stays.
  int32_t port = 0;
  CStr name;
  CStr mage;

  static NetCommandLine Parse(const std::vector<CStr>& args);
  // One leading and then one trailing double quote dropped.
  static CStr StripQuotes(const CStr& text);
};
