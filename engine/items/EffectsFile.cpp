/*
 * Converts between the bytes of an effects file and ParticleSystem definitions. The Map functions
 * list each field with its offset once, and passing a Reader or a Writer decides the direction.
 * ReadEffectsFile checks sizes and records pointers into the caller's buffer;
 * FillFromEffectsRecord later decodes through them, so that buffer must still exist then.
 * WriteEffectsRecord builds one record and WriteEffectsFile joins them behind a count.
 */
#include "engine/items/EffectsFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/LittleEndian.h"
#include "engine/items/ParticleSystem.h"

namespace {

// Both sizes reach exactly to the next header field: 292 + 52 = 344 and 233 + 51 = 284.
constexpr std::size_t kTextureNameSize = 52;
constexpr std::size_t kModelNameSize = 51;

// Reads or writes one record's fields at their offsets. The same field list serves both ways:
// a Reader copies bytes into the definition, a Writer copies the definition into bytes.
class Reader {
 public:
  // No access is bounds-checked here, so the bytes must cover the whole record; ReadSystems
  // establishes that before a record is handed out.
  explicit Reader(const uint8_t* bytes) : m_bytes(bytes) {}
  void U8(std::size_t at, uint8_t& value) { value = m_bytes[at]; }
  void I32(std::size_t at, int32_t& value) { value = static_cast<int32_t>(LoadLeU32(m_bytes + at)); }
  void U32(std::size_t at, uint32_t& value) { value = LoadLeU32(m_bytes + at); }
  void F32(std::size_t at, float& value) {
    const uint32_t bits = LoadLeU32(m_bytes + at);
    std::memcpy(&value, &bits, sizeof(value));
  }
  // The file holds a whole number where the definition holds a float.
  void IntAsFloat(std::size_t at, float& value) { value = static_cast<float>(static_cast<int32_t>(LoadLeU32(m_bytes + at))); }
  // A text ends at its first zero byte, and at the end of its field at the latest.
  void Text(std::size_t at, std::size_t size, CStr& value) {
    const auto* begin = reinterpret_cast<const char*>(m_bytes + at);
    value = CStr(std::string(begin, strnlen(begin, size)).c_str());
  }

 private:
  const uint8_t* m_bytes;
};

// The string must already have the record's full size and be zero-filled: the methods overwrite
// bytes in place, and Text relies on the zeros left behind it for terminator and padding.
class Writer {
 public:
  explicit Writer(std::string& bytes) : m_bytes(bytes) {}
  void U8(std::size_t at, const uint8_t& value) { m_bytes[at] = static_cast<char>(value); }
  void I32(std::size_t at, const int32_t& value) { U32(at, static_cast<uint32_t>(value)); }
  void U32(std::size_t at, const uint32_t& value) {
    for (int i = 0; i < 4; ++i) m_bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
  }
  void F32(std::size_t at, const float& value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(value));
    U32(at, bits);
  }
  void IntAsFloat(std::size_t at, const float& value) {
    // Converting a float outside the int32 range is undefined, so NaN and infinities become 0 and
    // the rest is held to 2147483520, the largest float below 2^31. The cast then drops the
    // fraction: 2.7 is written as 2 and reads back as 2.0.
    const float held = std::clamp(std::isfinite(value) ? value : 0.0f, -2147483520.0f, 2147483520.0f);
    I32(at, static_cast<int32_t>(held));
  }
  // At most size - 1 characters and a terminator.
  void Text(std::size_t at, std::size_t size, const CStr& value) {
    const std::size_t length = std::min(static_cast<std::size_t>(value.length()), size - 1);
    std::memcpy(&m_bytes[at], value.c_str(), length);
  }

 private:
  std::string& m_bytes;
};

template <typename Io, typename Range>
void MapRange(Io& io, std::size_t at, Range& range) {
  io.F32(at, range.min);
  io.F32(at + 4, range.max);
  io.F32(at + 8, range.frequency);
  io.I32(at + 12, range.funcMode);
}

template <typename Io, typename Ranges>
void MapRanges(Io& io, std::size_t at, Ranges& ranges) {
  for (std::size_t i = 0; i < 3; ++i) MapRange(io, at + 16 * i, ranges[i]);
}

template <typename Io, typename Timing>
void MapTiming(Io& io, std::size_t at, Timing& timing) {
  io.F32(at, timing.phase);
  io.F32(at + 4, timing.emitLength);
  io.F32(at + 8, timing.repeatPeriod);
}

template <typename Io, typename Vector>
void MapVector(Io& io, std::size_t at, Vector& v) {
  io.F32(at, v.x);
  io.F32(at + 4, v.y);
  io.F32(at + 8, v.z);
}

// The header record; Definition is ParticleSystem, const for writing.
template <typename Io, typename Definition>
void MapHeader(Io& io, Definition& d) {
  // Offsets count from the start of the header, 30 bytes into the record. Bytes that no field
  // covers, such as 2 and 3, are ignored on reading and stay zero on writing.
  io.U8(0, d.m_enable);
  io.U8(1, d.m_weather);
  io.I32(4, d.m_trailType);
  io.I32(8, d.m_spareInt);
  io.F32(12, d.m_radius);
  io.I32(16, d.m_points);
  MapVector(io, 20, d.m_point1);
  MapVector(io, 32, d.m_point2);
  MapVector(io, 44, d.m_point2Max);
  // Colours run from 56 and sizes from 136 up to 216, which leaves room for 20 four-byte values
  // each; more keys would overlap the next fields.
  for (std::size_t k = 0; k < kParticleKeys; ++k) {
    io.U32(56 + 4 * k, d.m_colours[k]);
    io.F32(136 + 4 * k, d.m_sizes[k]);
  }
  io.I32(216, d.m_blendMode);
  io.I32(220, d.m_trailLen);
  io.U8(224, d.m_forv);
  io.U8(225, d.m_back);
  io.U8(226, d.m_spareByte);
  io.U8(227, d.m_orient);
  io.F32(228, d.m_scaleParts);
  io.U8(232, d.m_updateXForm);
  io.Text(233, kModelNameSize, d.m_partsModelName);
  io.F32(284, d.m_spriteAngle);
  io.F32(288, d.m_texTiling);
  io.Text(292, kTextureNameSize, d.m_textureName);
  io.IntAsFloat(344, d.m_emitAtPeriod);
  MapTiming(io, 348, d.m_timing);
  io.I32(360, d.m_maxParticles);
  io.F32(364, d.m_ageMin);
  io.F32(368, d.m_ageMax);
  io.F32(372, d.m_resetTime);
  io.U8(376, d.m_localStop);
  io.F32(380, d.m_stopTime);
  io.F32(384, d.m_phaseMax);
  MapRanges(io, 388, d.m_spawn);
  io.I32(436, d.m_spawnType);
  // Three ranges of 16 bytes from 440 end at 488, the header size.
  MapRanges(io, 440, d.m_startOffset);
}

template <typename Io, typename Attr>
void MapSpaceAttr(Io& io, Attr& a) {
  io.U8(0, a.emitterOn);
  MapTiming(io, 4, a.timing);
  io.I32(16, a.timeMode);
  MapRanges(io, 20, a.value);
  io.I32(68, a.workMode);
  io.I32(72, a.systemMode);
}

template <typename Io, typename Attr>
void MapPointAttr(Io& io, Attr& a) {
  // The range fills bytes 0 to 15; bytes 16 to 63 are not mapped, so they are skipped on reading
  // and zero on writing.
  MapRange(io, 0, a.strength);
  MapVector(io, 64, a.pos);
  MapTiming(io, 76, a.timing);
  io.I32(88, a.timeMode);
  io.I32(92, a.workMode);
}

template <typename Io, typename Attr>
void MapPointRotAttr(Io& io, Attr& a) {
  // The three ranges end at 48 and the timing starts at 60; the 12 bytes between are not mapped.
  MapRanges(io, 0, a.value);
  MapTiming(io, 60, a.timing);
  io.I32(72, a.timeMode);
  io.I32(76, a.workMode);
  io.U8(80, a.emitterOn);
}

// Reads the first three records of a family into the definition's three.
template <typename Attr, typename Map>
void ReadFamily(const uint8_t* records, uint32_t count, std::size_t size, Attr (&attrs)[kParticleAttrs], Map map) {
  for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kParticleAttrs); ++i) {
    Reader reader(records + size * i);
    map(reader, attrs[i]);
    // The file has no presence flag: a record's existence is the flag. Entries beyond the count
    // keep what the definition already held.
    attrs[i].present = 1;
  }
}

template <typename Attr, typename Map>
void WriteFamily(std::string& bytes, const Attr (&attrs)[kParticleAttrs], std::size_t size, Map map) {
  for (const Attr& attr : attrs) {
    // Absent entries leave no gap, so positions can shift: with only entries 0 and 2 present,
    // reading the file back fills entries 0 and 1.
    if (!attr.present) continue;
    std::string record(size, '\0');
    Writer writer(record);
    map(writer, attr);
    bytes += record;
  }
}

}  // namespace

namespace {

bool ReadSystems(const uint8_t* data, std::size_t size, std::vector<EffectsSystemRecord>& systems, CStr& error) {
  // This test also keeps size - 4 below from wrapping around.
  if (size < 4) {
    error = "the file is shorter than its count";
    return false;
  }
  const int32_t n = static_cast<int32_t>(LoadLeU32(data));
  // Every record takes at least its fixed part: a count beyond that cannot be right.
  if (n < 0 || static_cast<uint64_t>(n) * kEffectsRecordFixed > size - 4) {
    error = CStr::format_("%d systems cannot fit in %llu bytes", static_cast<int>(n), static_cast<unsigned long long>(size));
    return false;
  }
  uint64_t at = 4;
  for (int32_t i = 0; i < n; ++i) {
    // The subtraction cannot wrap, because at only grows by a record size already checked against
    // the remaining bytes.
    if (size - at < kEffectsRecordFixed) {
      error = CStr::format_("system %d is cut short", static_cast<int>(i));
      return false;
    }
    const uint8_t* record = data + at;
    const int32_t counts[3] = {static_cast<int32_t>(LoadLeU32(record + 518)), static_cast<int32_t>(LoadLeU32(record + 522)),
                               static_cast<int32_t>(LoadLeU32(record + 526))};
    // A negative count must be refused before the conversion to uint64_t, which would turn it into
    // a huge number.
    if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0) {
      error = CStr::format_("system %d has a negative record count", static_cast<int>(i));
      return false;
    }
    // Counts of 1, 0 and 2 give 530 + 76 + 0 + 168 = 774 bytes. Even three counts at the int32
    // maximum stay far below the 64-bit limit, so the comparison that follows sees the true size.
    const uint64_t recordSize = kEffectsRecordFixed + kEffectsSpaceAttrSize * static_cast<uint64_t>(counts[0]) +
                                kEffectsPointAttrSize * static_cast<uint64_t>(counts[1]) +
                                kEffectsPointRotAttrSize * static_cast<uint64_t>(counts[2]);
    if (recordSize > size - at) {
      error = CStr::format_("system %d has more records than bytes", static_cast<int>(i));
      return false;
    }
    EffectsSystemRecord system;
    Reader(record).Text(0, kEffectsNameSize, system.name);
    system.header = record + kEffectsNameSize;
    system.spaceCount = static_cast<uint32_t>(counts[0]);
    system.pointCount = static_cast<uint32_t>(counts[1]);
    system.pointRotCount = static_cast<uint32_t>(counts[2]);
    system.spaceAttrs = record + kEffectsRecordFixed;
    system.pointAttrs = system.spaceAttrs + kEffectsSpaceAttrSize * system.spaceCount;
    system.pointRotAttrs = system.pointAttrs + kEffectsPointAttrSize * system.pointCount;
    systems.push_back(system);
    at += recordSize;
  }
  // The records must use up the file exactly. Four zero bytes are a valid file with no systems.
  if (at != size) {
    error = CStr::format_("%llu bytes follow the last system", static_cast<unsigned long long>(size - at));
    return false;
  }
  return true;
}

}  // namespace

bool ReadEffectsFile(const uint8_t* data, std::size_t size, std::vector<EffectsSystemRecord>& systems, CStr& error) {
  systems.clear();
  if (ReadSystems(data, size, systems, error)) return true;
  // Systems read before the failing one are dropped too, so a caller never gets a partial list.
  systems.clear();
  return false;
}

void FillFromEffectsRecord(const EffectsSystemRecord& record, ParticleSystem& definition) {
  Reader header(record.header);
  MapHeader(header, definition);
  definition.m_name = record.name;
  // The same bounds as a PS file's values.
  if (static_cast<uint32_t>(definition.m_maxParticles) > static_cast<uint32_t>(kParticleCapacity)) {
    // The unsigned comparison catches negative values as well: -1 compares as 4294967295 and
    // becomes the capacity, while 0 is kept.
    definition.m_maxParticles = kParticleCapacity;
  }
  definition.m_trailLen = std::clamp(definition.m_trailLen, 0, kParticleMaxTrailLen);
  definition.m_points = std::clamp(definition.m_points, 1, kParticleMaxPoints);
  // The setters get copies, so a change they make to the definition's own name fields cannot alter
  // their argument.
  const CStr model = definition.m_partsModelName;
  const CStr texture = definition.m_textureName;
  definition.SetPartsModel(model);
  definition.SetTexture(texture);
  ReadFamily(record.spaceAttrs, record.spaceCount, kEffectsSpaceAttrSize, definition.m_spaceAttrs,
             [](Reader& io, ParticleSpaceAttr& a) { MapSpaceAttr(io, a); });
  ReadFamily(record.pointAttrs, record.pointCount, kEffectsPointAttrSize, definition.m_pointAttrs,
             [](Reader& io, ParticlePointAttr& a) { MapPointAttr(io, a); });
  ReadFamily(record.pointRotAttrs, record.pointRotCount, kEffectsPointRotAttrSize, definition.m_pointRotAttrs,
             [](Reader& io, ParticlePointRotAttr& a) { MapPointRotAttr(io, a); });
}

std::string WriteEffectsRecord(const CStr& name, const ParticleSystem& definition) {
  std::string fixed(kEffectsRecordFixed, '\0');
  Writer writer(fixed);
  // Text keeps one character less than the size it is given, so the extra 1 lets a name fill all
  // 30 bytes. Such a name has no terminator; the reader stops at the end of the field.
  writer.Text(0, kEffectsNameSize + 1, name);
  std::string header(kEffectsHeaderSize, '\0');
  Writer headerWriter(header);
  MapHeader(headerWriter, definition);
  // The header replaces an equal number of bytes, so the record keeps its length and the counts
  // still belong at 30 + 488 = 518.
  fixed.replace(kEffectsNameSize, kEffectsHeaderSize, header);
  std::string records;
  uint32_t counts[3] = {};
  for (int32_t i = 0; i < kParticleAttrs; ++i) {
    // The flags are summed as numbers, while WriteFamily writes a record for any nonzero flag.
    // Each flag must therefore be 0 or 1 for the counts to match the records.
    counts[0] += definition.m_spaceAttrs[i].present;
    counts[1] += definition.m_pointAttrs[i].present;
    counts[2] += definition.m_pointRotAttrs[i].present;
  }
  for (std::size_t i = 0; i < 3; ++i) writer.U32(518 + 4 * i, counts[i]);
  // The families must follow in the order of their counts, because the reader finds each one by
  // adding up the sizes of those before it.
  WriteFamily(records, definition.m_spaceAttrs, kEffectsSpaceAttrSize,
              [](Writer& io, const ParticleSpaceAttr& a) { MapSpaceAttr(io, a); });
  WriteFamily(records, definition.m_pointAttrs, kEffectsPointAttrSize,
              [](Writer& io, const ParticlePointAttr& a) { MapPointAttr(io, a); });
  WriteFamily(records, definition.m_pointRotAttrs, kEffectsPointRotAttrSize,
              [](Writer& io, const ParticlePointRotAttr& a) { MapPointRotAttr(io, a); });
  return fixed + records;
}

std::string WriteEffectsFile(const std::vector<std::string>& records) {
  std::string bytes(4, '\0');
  Writer(bytes).U32(0, static_cast<uint32_t>(records.size()));
  // Records are joined without separators or lengths, so each string must be one complete record
  // as WriteEffectsRecord returns it.
  for (const std::string& record : records) bytes += record;
  return bytes;
}
