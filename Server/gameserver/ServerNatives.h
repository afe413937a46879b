#pragma once
// The game server's global script functions: the conversion between server coordinates
// (origin at the map centre) and client coordinates (origin at a map corner, ten times the
// scale), and the list of objects that keep moving while a cinematic runs. A call the native
// refuses (no argument, or one of the wrong kind) writes an error line and changes nothing.

class vokScriptServer;

void RegisterServerNatives(vokScriptServer& server);
