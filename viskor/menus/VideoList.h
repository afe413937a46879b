#pragma once
// VideoList: the videos the game knows, read from data\video\video.xml at media start-up. Each
// "Item" of the root "Video" is a named entry; a later item of a name replaces the entry, and
// the entries walk in name order (byte-wise). The items marked common are also listed, in file
// order and as often as they appear, for the main menu's list of videos anyone may watch; the
// entries of a level are offered once the current profile has played that level.
//
// A level's video plays before the level starts (beforeGame not 0) or after it is won; of
// several, the entry whose name sorts first plays.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/stringW.h"
#include "core/stringvok.h"

class GProfile;

struct VideoEntry {
  CStr file;
  // The caption in the video list.
  CStrW diz;
  int32_t common = 0;
  int32_t beforeGame = 0;
  // The name of the level the video belongs to; empty for none.
  CStr map;
};

class VideoList {
 public:
  static constexpr const char* kFile = "data\\video\\video.xml";
  // Items beyond this many are left out, with a log line: the file is a modder's.
  static constexpr std::size_t kMaxItems = 4096;

  // Reads the file anew into the table; false, with a log line naming the file and the reader's
  // reason and the table as it was, when it cannot be read.
  bool Load();

  // Append in step to files and captions; they are never emptied. A common name the table
  // lacks gives an empty line.
  void ListCommon(std::vector<CStr>& files, std::vector<CStrW>& captions) const;
  // False, appending nothing, without a chosen profile (an empty name).
  bool ListProfile(const GProfile* profile, std::vector<CStr>& files, std::vector<CStrW>& captions) const;
  // The level's video to play before it starts (beforeGame) or after it is won; null when it
  // has none.
  const VideoEntry* FindLevelVideo(const CStr& level, bool beforeGame) const;

  const std::map<CStr, VideoEntry>& Entries() const { return m_Entries; }
  const std::vector<CStr>& CommonNames() const { return m_CommonNames; }

 private:
  std::map<CStr, VideoEntry> m_Entries;
  std::vector<CStr> m_CommonNames;
};
