#pragma once
// MessageAndMapWindows: the game's message and map windows, made together when the game's
// interface is built: the fading lines, the message log panel (from its dialog file) that
// feeds them, the full map and the minimap over the client's map world, and the holder of
// the server's counter box. The client reaches them through the in-game windows.

#include <memory>
#include <vector>

#include "viskor/ui_game/ClientHosts.h"
#include "viskor/ui_game/FadingMsgList.h"
#include "viskor/ui_game/LogMenu.h"
#include "viskor/ui_game/MapViews.h"
#include "viskor/ui_game/TextMsgWnd.h"

class CVokaris;

class MessageAndMapWindows {
 public:
  // The application outlives the windows.
  explicit MessageAndMapWindows(CVokaris& game);
  ~MessageAndMapWindows();
  MessageAndMapWindows(const MessageAndMapWindows&) = delete;
  MessageAndMapWindows& operator=(const MessageAndMapWindows&) = delete;

  FadingMsgList& Fading() { return m_fading; }
  LogMenu& Log() { return m_log; }
  MapWnd& FullMap() { return m_fullMap; }
  MinimapWnd& Minimap() { return m_minimap; }
  // Shared with the counter box links the client holds.
  const std::shared_ptr<CounterBoxHolder>& CounterBoxes() const { return m_counterBox; }

  void SetIcons(const IconTable* icons);
  void AddMark(const MapMark& mark);
  void DeleteMark(int32_t townId, int32_t taskId);
  // The full map's marks in its order.
  std::vector<MapMark> MarkList() const;
  // Both maps lose their marks and take these.
  void ReplaceMarks(const std::vector<MapMark>& marks);
  // The log's text and size modes of a saved game; the fading lines go.
  void RestoreLog(const CStrW& text, int32_t mode, int32_t prevMode);
  // A level is loaded, a frame passes, a level is cleaned.
  void InitMaps();
  void Update();
  void CleanLevel();

 private:
  ClientLogHost m_logHost;
  ClientMapWorld m_mapWorld;
  FadingMsgList m_fading;
  LogMenu m_log;
  MapWnd m_fullMap;
  MinimapWnd m_minimap;
  std::shared_ptr<CounterBoxHolder> m_counterBox;
};
