#pragma once
// The precompiled effects file ("data\models\effects.bps"): every particle system of the game
// in one little-endian file without a signature.
//
//   int32 n, then n system records:
//     0    char[30]  name, zero-padded (the item name)
//     30   488 bytes header (the definition's fields, EffectsFile.cpp lists the offsets)
//     518  int32 a, b, c: the numbers of SpaceAttr, PointAttr and PointRotAttr records
//     530  a SpaceAttr records of 76 bytes, b PointAttr records of 96, c PointRotAttr of 84
//
// A range is 16 bytes: float Min, float Max, float Frequency, int32 FuncMode. The first three
// records of a family fill the definition's three; further ones are skipped.
//
// The reader checks the whole file before anything is used: every count against the bytes
// that remain (in 64-bit arithmetic), every text within its field.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/stringvok.h"

class ParticleSystem;

inline constexpr std::size_t kEffectsNameSize = 30;
inline constexpr std::size_t kEffectsHeaderSize = 488;
inline constexpr std::size_t kEffectsRecordFixed = 530;
inline constexpr std::size_t kEffectsSpaceAttrSize = 76;
inline constexpr std::size_t kEffectsPointAttrSize = 96;
inline constexpr std::size_t kEffectsPointRotAttrSize = 84;

// One system record as read: its bytes stay in the file's buffer.
struct EffectsSystemRecord {
  CStr name;
  const uint8_t* header = nullptr;
  const uint8_t* spaceAttrs = nullptr;
  const uint8_t* pointAttrs = nullptr;
  const uint8_t* pointRotAttrs = nullptr;
  uint32_t spaceCount = 0;
  uint32_t pointCount = 0;
  uint32_t pointRotCount = 0;
};

// The records of a whole file; false, with the reason in error, when the file does not add up.
bool ReadEffectsFile(const uint8_t* data, std::size_t size, std::vector<EffectsSystemRecord>& systems, CStr& error);

// Fills a new definition from a record: the header fields, the texture and model it names
// (loaded as a PS file's are) and the first three records of each family.
void FillFromEffectsRecord(const EffectsSystemRecord& record, ParticleSystem& definition);

// One system record for the definition under that name (cut to 30 characters).
std::string WriteEffectsRecord(const CStr& name, const ParticleSystem& definition);
// A whole file of the records, in order.
std::string WriteEffectsFile(const std::vector<std::string>& records);
