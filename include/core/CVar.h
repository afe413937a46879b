#pragma once
// CVar: one configuration variable. It keeps its value twice, as text and as a number of its
// kind, and remembers the first text it ever held as its default. The console shows and
// changes variables by name and writes their texts to config.cfg.
//
// Texts come from the Kernel allocator and are owned by the variable.

#include <cstdint>

class ConsoleHandler;

enum CVarKind : int32_t {
  CVAR_INT = 1,
  CVAR_FLOAT = 2,
  CVAR_STRING = 3,
  CVAR_BOOL = 4,
  CVAR_COLOR = 5,  // "R G B A", value 0xAARRGGBB
};

enum CVarFlags : int32_t {
  CVAR_RESTART = 2,   // the console changes it and says it takes effect on restart
  CVAR_READONLY = 4,  // the console refuses to change it (loading config.cfg still does)
};

class CVar {
 public:
  // Every pointer null, value 0: a member that is declared later.
  CVar() = default;
  CVar(const char* name, const char* defaultText, int32_t kind, int32_t flags);
  ~CVar();
  CVar(const CVar&) = delete;
  CVar& operator=(const CVar&) = delete;

  // What the constructor does, for a variable that was default-constructed.
  void Declare(const char* name, const char* defaultText, int32_t kind, int32_t flags);

  // Parses the text by the kind. A number that does not parse is no error: the value is 0
  // and the text becomes the placeholder "\" \"".
  void SetValue(const char* text);
  void SetInt(int32_t value);
  // Written with "%.2f" first, as the options screens store their sliders.
  void SetFloat(float value);

  const char* GetName() const { return m_name ? m_name : ""; }
  const char* GetText() const { return m_text ? m_text : ""; }
  const char* GetDefault() const { return m_default ? m_default : ""; }
  int32_t GetKind() const { return m_kind; }
  int32_t GetFlags() const { return m_flags; }
  int32_t GetInt() const { return m_value.i; }
  float GetFloat() const { return m_value.f; }
  bool GetBool() const { return (m_value.u & 0xFF) != 0; }
  uint32_t GetColor() const { return m_value.u; }

  ConsoleHandler* GetHandler() const { return m_handler; }
  void SetHandler(ConsoleHandler* handler) { m_handler = handler; }

 private:
  void Release();
  // The number and the text the kind makes of the input; the result is owned by the caller.
  char* Parse(const char* text);
  char* ParseNumber(const char* text);
  char* ParseBool(const char* text);
  char* ParseColor(const char* text);

  char* m_default = nullptr;
  int32_t m_kind = 0;
  ConsoleHandler* m_handler = nullptr;
  union {
    int32_t i;
    float f;
    uint32_t u;
  } m_value = {0};
  char* m_name = nullptr;
  char* m_text = nullptr;
  int32_t m_flags = 0;
};
