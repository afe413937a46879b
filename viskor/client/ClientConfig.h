#pragma once
// The client's configuration variables, kept in data\config.cfg through the console: the
// camera's distances, height, collision radius, speed and pitch limits, the cinematic fade,
// the fading message lines and the two sound table files. Built in this order with these
// defaults; registered with the console at media start-up, which gives them the values the
// configuration file holds, and taken off it when they go.

#include "core/CVar.h"

class vokConsole;

struct ClientConfig {
  ClientConfig();
  ~ClientConfig();
  ClientConfig(const ClientConfig&) = delete;
  ClientConfig& operator=(const ClientConfig&) = delete;

  // Once; a console that is gone by the time the variables go is the caller's to avoid.
  void Register(vokConsole& console);

  CVar minDist;
  CVar maxDist;
  CVar camHeight;
  CVar camcolradius;
  CVar camSpeed;
  CVar maxAngle;
  CVar minAngle;
  CVar cinematicFadePeriod;
  CVar FadingMsgShowTime;
  CVar FadingMsgFadeTime;
  CVar FadingMsgNumOfMsg;
  CVar PathToPlayerSound;
  CVar PathToEventSound;

 private:
  vokConsole* m_console = nullptr;
};
