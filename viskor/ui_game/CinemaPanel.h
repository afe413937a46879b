#pragma once
// CinemaPanel: the panel of a cinematic's message boxes. It takes box ids from the front of
// the client's cinema box queue and shows each box, a dialog string, as a portrait in a
// frame, a text and a voice: for the box's own time (10 s when it gives none) and at least as
// long as the voice plays. Box id -1 clears the panel. Times are the engine's game time.
//
// Its dialog file names three children: "Portrait" (an ImageWnd), "PortraitFrame" and
// "Text"; without one of them the boxes show nothing. The voice plays as an interface sound
// (a pause does not hold it) and only with "sndEnable" on; stopping it stops its channel and
// drops its sound.

#include <cstdint>
#include <deque>

#include "core/stringvok.h"
#include "engine/ui/Wnd.h"
#include "viskor/client/CinemaWindows.h"

class DialogStrings;
class WndStation;

class CinemaPanel final : public Wnd, public CinemaPanelWindow {
 public:
  static constexpr const char* kDialogFile = "data\\if\\dialogs\\CinemaPanel.xml";
  static constexpr int32_t kDefaultSeconds = 10;

  // The queue and the dialog strings are the client's; like the station they outlive the panel.
  CinemaPanel(const CStr& dialogFile, WndStation& station, std::deque<int32_t>& boxes, const DialogStrings& strings);
  ~CinemaPanel() override;
  CinemaPanel(const CinemaPanel&) = delete;
  CinemaPanel& operator=(const CinemaPanel&) = delete;

  bool Show() override;
  bool Hide() override;
  void StopBox() override;
  int32_t GetTimeLeft() const override;
  bool IsBoxShown() const override { return m_BoxShown; }

  // True (also when nothing played).
  bool StopVoice();
  // False when a child is missing.
  bool ShowBox(int32_t id);
  // One frame of the box sequence: the current box ends, or the next one starts.
  void Step();
  // Step, then the panel as a window.
  uint32_t Draw(const DrawContext& ctx) override;

  int32_t GetVoice() const { return m_Voice; }
  int32_t GetVoiceChannel() const { return m_VoiceChannel; }

 private:
  struct Children {
    Wnd* portrait = nullptr;
    Wnd* frame = nullptr;
    Wnd* text = nullptr;
    bool Complete() const { return portrait && frame && text; }
  };

  Children FindChildren() const;
  // The three children hidden; nothing when one is missing.
  void HideChildren();
  void EndBox();
  bool VoicePlays() const;
  void ShowPortrait(Wnd* portrait, Wnd* frame, const CStr& image);
  void StartVoice(const CStr& sound);

  WndStation& m_station;
  std::deque<int32_t>& m_boxes;
  const DialogStrings& m_strings;
  CStr m_PortraitName{"Portrait"};
  CStr m_FrameName{"PortraitFrame"};
  CStr m_TextName{"Text"};
  int32_t m_Voice = -1;
  int32_t m_VoiceChannel = 0;
  int32_t m_Duration = kDefaultSeconds;
  uint32_t m_BoxStart = 0;
  bool m_BoxShown = false;
};
