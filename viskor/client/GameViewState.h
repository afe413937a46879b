#pragma once
// What the game view keeps between input events besides the process-wide values and the
// client's mirrors of the server's state: the troop groups, the click flash, the troop
// announced under an armed spell, the area indicator, the right button's start point and the
// point under the cursor; and the queues of cinematic mode and the message boxes.

#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "core/CVector.h"

class ImageMessageDlg;
struct CClientPacket;

struct GameViewState {
  static constexpr int32_t kGroupCount = 10;
  // Kind 8 shows this long after a click order.
  static constexpr double kClickFlashSeconds = 0.25;

  // The first troop information of the level has arrived.
  bool troopData = false;
  std::array<std::vector<int32_t>, kGroupCount> troopGroups;
  int32_t lastGroupImpulse = -1;
  uint32_t lastGroupTime = 0;
  double clickFlashTime = kClickFlashSeconds;
  int32_t overrolledTroop = -1;
  bool ownUnitBlock = false;
  int32_t areaIndicator = -1;
  int32_t areaIndicatorCounter = 0;
  // The next id of the client's own range for its area indicators in a network game.
  int32_t nextOwnNodeId = 0;
  int32_t rightStart[2] = {0, 0};
  CVector hoverPoint;
  // The troop whose label the mouse entered last.
  int32_t hoveredLabelTroop = -1;
};

// A picture dialog waiting for the per-frame update to show it.
struct MessageBoxEntry {
  int32_t messageId = 0;
  std::unique_ptr<ImageMessageDlg> dialog;
  int32_t reserved = 0;

  MessageBoxEntry(int32_t id, std::unique_ptr<ImageMessageDlg> dlg);
  ~MessageBoxEntry();
  MessageBoxEntry(MessageBoxEntry&&) noexcept;
  MessageBoxEntry& operator=(MessageBoxEntry&&) noexcept;
};

struct CinematicQueues {
  std::deque<int32_t> cinemaBoxes;
  std::list<MessageBoxEntry> messageBoxes;
  // A camera packet the script keeps back while the exit fade runs.
  std::unique_ptr<CClientPacket> pendingCamera;
  bool raiseOverlay = false;
  // The track event music interrupted; -1 none.
  int32_t savedMusicTrack = -1;
};
