/*
 * Builds the client's variables from one table and links them to the console. The constructor,
 * Register and the destructor walk the same rows, so a new variable needs a member and a row here.
 */
#include "viskor/client/ClientConfig.h"

#include "core/Console.h"

namespace {

// The pointer to member lets one loop reach the matching variable in whichever ClientConfig object
// it runs on.
struct Row {
  CVar ClientConfig::*member;
  const char* name;
  int32_t kind;
  const char* value;
};

constexpr Row kRows[] = {
    {&ClientConfig::minDist, "minDist", CVAR_FLOAT, "120"},
    {&ClientConfig::maxDist, "maxDist", CVAR_FLOAT, "350"},
    {&ClientConfig::camHeight, "camHeight", CVAR_FLOAT, "20"},
    {&ClientConfig::camcolradius, "camcolradius", CVAR_FLOAT, "30"},
    {&ClientConfig::camSpeed, "camSpeed", CVAR_FLOAT, "200"},
    {&ClientConfig::maxAngle, "maxAngle", CVAR_FLOAT, "0.55"},
    {&ClientConfig::minAngle, "minAngle", CVAR_FLOAT, "0.2"},
    {&ClientConfig::cinematicFadePeriod, "cinematicFadePeriod", CVAR_FLOAT, "2.0"},
    {&ClientConfig::FadingMsgShowTime, "FadingMsgShowTime", CVAR_FLOAT, "5"},
    {&ClientConfig::FadingMsgFadeTime, "FadingMsgFadeTime", CVAR_FLOAT, "1"},
    {&ClientConfig::FadingMsgNumOfMsg, "FadingMsgNumOfMsg", CVAR_INT, "3"},
    {&ClientConfig::PathToPlayerSound, "PathToPlayerSound", CVAR_STRING, "data\\models\\PlayerSound.xml"},
    {&ClientConfig::PathToEventSound, "PathToEventSound", CVAR_STRING, "data\\models\\EventSound.xml"},
};

}  // namespace

ClientConfig::ClientConfig() {
  for (const Row& row : kRows) (this->*row.member).Declare(row.name, row.value, row.kind, 0);
}

// The console was given the addresses of these members, so they are taken off before they are
// destroyed. If Register never ran, there is nothing to undo.
ClientConfig::~ClientConfig() {
  if (!m_console) return;
  for (const Row& row : kRows) m_console->UnregisterVariable(&(this->*row.member));
}

void ClientConfig::Register(vokConsole& console) {
  // A second call does nothing, even with another console; the first one is remembered for the
  // destructor.
  if (m_console) return;
  m_console = &console;
  for (const Row& row : kRows) console.RegisterVariable(&(this->*row.member), nullptr);
}
