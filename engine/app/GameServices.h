#pragma once
// What the application's frame and quit handling use of two services that later subsystems
// provide: the network manager's start synchronisation and the game server's start and quit.
// The later subsystems implement these interfaces and publish their one object here; until
// they do, both pointers are null and the frame runs a local game.

#include <cstdint>

class NetStartSync {
 public:
  enum Mode : int32_t { MODE_NONE = -1, MODE_LOCAL = 0, MODE_SERVER = 1, MODE_CLIENT = 2 };

  virtual int32_t GetMode() const = 0;
  // Set when this side asked for the game start, cleared when the game started.
  virtual bool IsStartRequested() const = 0;
  // True while the start still waits for a peer.
  virtual bool IsWaitingForPeers() = 0;
  // One step of the start synchronisation; true once the game start is confirmed.
  virtual bool CheckAllStarted() = 0;
  // The index of the first peer whose connection broke; -1 when none did.
  virtual int32_t FindBrokenPeer() = 0;

 protected:
  ~NetStartSync() = default;
};

class GameStartQuit {
 public:
  // Broadcasts the game start and marks the game and the live peers as playing.
  virtual void StartGame() = 0;
  // Tells the other peers that this one quits (server and client games only).
  virtual void SendQuitGame() = 0;

 protected:
  ~GameStartQuit() = default;
};

// The network manager; null before the game creates it.
NetStartSync* GetNetManager();
void SetNetManager(NetStartSync* manager);
// The game server; null when no game server exists.
GameStartQuit* GetGameServer();
void SetGameServer(GameStartQuit* server);
