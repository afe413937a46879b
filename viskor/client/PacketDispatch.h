#pragma once
// The client's handling of every packet the server sends, one at a time in arrival order:
// texts, music, sounds, the player's state, the troop, town, lair and chest tables, quests,
// map markers, message boxes, the camera, the pause state and the labels; the replicated
// scene records go to the client scene. The host is an outside party: a record whose length
// does not match its type, or whose type does not carry the fields its command reads, is
// dropped with a log line (at most one per reason a second) before any field is read.

#include <cstddef>
#include <cstdint>

#include "Server/net/PeerRefusals.h"
#include "Server/net/packets/SimpleNetPacket.h"

class CVokaris;

class PacketDispatch {
 public:
  // The music categories the server's music commands choose.
  enum MusicCategory : int32_t { MUSIC_AMBIENT = 0, MUSIC_WEATHER = 1, MUSIC_ATTACK = 2, MUSIC_EVENT = 3 };
  static constexpr int32_t kWinLossMessages = 9900;
  static constexpr int32_t kWaitMessage = 9920;
  static constexpr int32_t kLeaveMessage = 9921;
  static constexpr int32_t kQuitMessage = 9907;
  static constexpr int32_t kConnectionLostMessage = 9922;
  static constexpr int32_t kBelongColours = 16;
  static constexpr int32_t kNoOwner = 1000;

  explicit PacketDispatch(CVokaris& game) : m_game(game) {}

  // The packet of size bytes stays the caller's.
  void Dispatch(const SimpleNetPacket* packet, std::size_t size);
  // The records dropped so far.
  uint32_t GetDropped() const { return m_dropped; }

 private:
  // Logs the refusal when its line is due; always returns false.
  bool Drop(const SimpleNetPacket& packet, const char* why);
  // The record as T, or null (dropped) when the packet is of another type.
  template <class T>
  const T* As(const SimpleNetPacket* packet, std::size_t size);
  // A field of width bytes at offset, read only when the record holds it.
  bool ReadField(const SimpleNetPacket* packet, std::size_t size, std::size_t offset, void* out, std::size_t width);

  void Handle(SimpleNetPacket* packet, std::size_t size);
  void HandleMirror(const SimpleNetPacket* packet, std::size_t size);
  void HandleQuest(const SimpleNetPacket* packet, std::size_t size);
  void HandleGame(const SimpleNetPacket* packet, std::size_t size);
  void UpdateUnit(SimpleNetPacket* packet, std::size_t size);
  // A town's create or update record gives the town's position to the mirrors.
  void NoteTownPosition(const SimpleNetPacket* packet, std::size_t size);
  void PlayMusic(int32_t category);
  void MusicAttack();
  void MusicFly();
  void PlaySound(const SimpleNetPacket* packet, std::size_t size);
  void CameraInfo(const CCameraInfoPacket& packet);
  void MessageBox(const SimpleNetPacket* packet, std::size_t size);
  void LogText(const CTextPacket& packet, int32_t flag);
  void LogDynamic(const CTownQuestInfoPacket& packet);
  void StartQuest(const CTownQuestInfoPacket& packet);
  void EndQuest(const CTownQuestInfoPacket& packet, int32_t status);
  void SetMark(const CTownQuestInfoPacket& packet);
  void PauseState(const SimpleNetPacket& packet);
  void BelongColour(const CClientPacket& packet);
  void PlayerLeft(const CTextPacket& packet);
  void WinLoss(int32_t messageId);

  CVokaris& m_game;
  PeerRefusals m_refusals;
  uint32_t m_dropped = 0;
};
