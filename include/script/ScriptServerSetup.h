#pragma once
// The Kernel's script server: made at start-up and let go at exit by whoever links the script
// engine (the engine core does not), in the Kernel's order.

class Kernel;
class vokScriptServer;

// Registers the class vokScriptServer, creates the server with no script table, stores it in
// m_scriptServer with one reference, initialises it and publishes it as "script server"
// (unless that name is taken). Null when the Kernel already has a server.
vokScriptServer* StartScriptServer(Kernel& kernel);
// Shuts the Kernel's server down, withdraws its published name and drops its reference.
void StopScriptServer(Kernel& kernel);
