#pragma once
// The owners of console commands and variables. A command is routed to the handler that
// registered it, with the id it gave, so ids need only be unique per handler.

#include <cstdint>

class CVar;
class ConsoleArgs;

class ConsoleHandler {
 public:
  // A command this handler registered was entered.
  virtual void OnCommand(int32_t id, const ConsoleArgs& args);
  // A console line named a variable bound to this handler: true lets the console go on and
  // change the value when the line gives one; false makes it only show the value.
  virtual bool OnVariableSet(CVar* var, const ConsoleArgs& args);

 protected:
  ~ConsoleHandler() = default;
};

// Where every part registers its commands and variables: the console.
class ConsoleRegistry : public ConsoleHandler {
 public:
  virtual void RegisterCommand(const char* name, int32_t id, ConsoleHandler* handler) = 0;
  // A null handler leaves the variable's handler as it was.
  virtual void RegisterVariable(CVar* var, ConsoleHandler* handler) = 0;

 protected:
  ~ConsoleRegistry() = default;
};
