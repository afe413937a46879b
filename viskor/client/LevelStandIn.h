#pragma once
// LevelStandIn: what shows and plays the level that the development option "-level <file>"
// names, for as long as the client does not load levels itself. The program makes it from
// the command line at media start-up (null when the line names no level); the client drives
// it every frame.

#include <functional>
#include <memory>

class vokApplication;

class LevelStandIn {
 public:
  virtual ~LevelStandIn() = default;
  virtual void FrameMove() = 0;
  virtual void Render() = 0;
};

using LevelStandInFactory = std::function<std::unique_ptr<LevelStandIn>(vokApplication& application)>;
