#pragma once
// What the console needs of the script engine. The engine core does not link the script
// engine, which sits above it: the script server implements this interface and installs it
// on the console when it starts (vokConsole::SetScriptHost), and removes it when it stops.

#include <cstdint>

#include "core/stringvok.h"

// Where the last script error happened and what the script engine said.
struct ConsoleScriptError {
  CStr file;
  int32_t line = 0;
  CStr message;
};

class ConsoleScriptHost {
 public:
  // Each returns the script engine's result code, 0 on success.
  virtual int32_t RunString(const char* text, const char* chunkName) = 0;
  virtual int32_t RunFile(const char* fileName) = 0;
  // Calls a global script function with one text argument; true when it ran and returned
  // exactly one result that is a text, which goes to result.
  virtual bool CallForText(const char* function, const char* argument, CStr& result) = 0;
  // The script engine's text for a result code.
  virtual const char* ErrorString(int32_t code) = 0;
  virtual ConsoleScriptError LastError() = 0;

 protected:
  ~ConsoleScriptHost() = default;
};
