// The precompiled effects file: what fxpack writes reads back as the PS files read, and a file
// that does not add up is refused whole.

#include "engine/items/EffectsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "engine/items/ParticleSystem.h"
#include "tools/fxpack/FxPack.h"

namespace {

// The path comes from the build, so the tests find the sample data from whatever folder they are
// started in.
const std::string kData = std::string(VISKORD_SOURCE_DIR) + "/data";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which the tests then report as a mismatch or a failed read.
std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool Read(const std::string& bytes, std::vector<EffectsSystemRecord>& systems, CStr& error) {
  return ReadEffectsFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), systems, error);
}

// Overwrites four bytes with the value, lowest byte first, so 4 becomes 04 00 00 00. The string
// must already reach to at + 4, as nothing is appended.
void PutU32(std::string& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

TEST(EffectsFileTest, TheCommittedFileIsWhatFxpackWrites) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(fxpack::BuildEffectsFile(kData, bytes, error)) << error;
  // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files; the message
  // names the command that writes the file anew.
  EXPECT_TRUE(ReadWhole(kData + "/models/effects.bps") == bytes) << "run make samples";
}

// Both loading paths give the same definitions: each sample effect read from its PS file and
// from the effects file writes the same record again.
TEST(EffectsFileTest, EveryEffectReadsTheSameFromItsFileAndFromTheEffectsFile) {
  const std::string bytes = ReadWhole(kData + "/models/effects.bps");
  std::vector<EffectsSystemRecord> systems;
  CStr error;
  ASSERT_TRUE(Read(bytes, systems, error)) << error.c_str();
  const std::vector<std::string> files = fxpack::SampleEffectFiles();
  // Systems and files are paired by index below, so the order of SampleEffectFiles must be the
  // order in the effects file, and a differing count has to end the test here.
  ASSERT_EQ(systems.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    ParticleSystem fromXml;
    ASSERT_EQ(fromXml.Load((kData + "/" + files[i]).c_str()), 1) << files[i];
    ParticleSystem fromFile;
    FillFromEffectsRecord(systems[i], fromFile);
    EXPECT_STREQ(fromFile.m_name.c_str(), fromXml.m_name.c_str());
    // Comparing the written records covers what the format stores without naming each field, so a
    // field added to the record is checked here too.
    EXPECT_EQ(WriteEffectsRecord(fromFile.m_name, fromFile), WriteEffectsRecord(fromXml.m_name, fromXml)) << files[i];
    EXPECT_EQ(fromFile.m_textureName == fromXml.m_textureName, true) << files[i];
  }
}

TEST(EffectsFileTest, RecordsBeyondTheThirdOfAFamilyAreSkippedAndTheNextSystemFollows) {
  ParticleSystem first;
  for (ParticleSpaceAttr& attr : first.m_spaceAttrs) attr.present = 1;
  first.m_spaceAttrs[2].value[0].min = 7.0f;
  std::string record = WriteEffectsRecord("FIRST", first);
  // The count of space attributes is at offset 518. Raising it to 4 needs the inserted bytes below
  // as well, or the record would claim more than it holds.
  PutU32(record, 518, 4);
  std::string fourth(kEffectsSpaceAttrSize, '\x55');
  // The new attribute goes right behind the three written ones, before whatever follows them,
  // where a fourth would lie.
  record.insert(kEffectsRecordFixed + 3 * kEffectsSpaceAttrSize, fourth);
  ParticleSystem second;
  second.m_trailType = PDM_LINES;
  second.m_pointAttrs[0].present = 1;
  second.m_pointAttrs[0].pos = CVector(1.0f, 2.0f, 3.0f);
  const std::string bytes = WriteEffectsFile({record, WriteEffectsRecord("SECOND", second)});

  std::vector<EffectsSystemRecord> systems;
  CStr error;
  ASSERT_TRUE(Read(bytes, systems, error)) << error.c_str();
  ASSERT_EQ(systems.size(), 2u);
  // The reader keeps the count as stored; it is the filling that stops at the third attribute.
  EXPECT_EQ(systems[0].spaceCount, 4u);
  ParticleSystem a;
  FillFromEffectsRecord(systems[0], a);
  EXPECT_EQ(a.m_spaceAttrs[2].value[0].min, 7.0f);
  // Were the fourth attribute not stepped over at its full size, this system would start at the
  // wrong byte and its name and values would come out garbled.
  ParticleSystem b;
  FillFromEffectsRecord(systems[1], b);
  EXPECT_STREQ(b.m_name.c_str(), "SECOND");
  EXPECT_EQ(b.m_trailType, PDM_LINES);
  EXPECT_EQ(b.m_pointAttrs[0].present, 1);
  EXPECT_EQ(b.m_pointAttrs[0].pos.z, 3.0f);
  EXPECT_EQ(b.m_pointAttrs[1].present, 0);
}

TEST(EffectsFileTest, TextsEndAtTheirFieldsAndValuesAreHeldAsThePsFileHoldsThem) {
  ParticleSystem definition;
  definition.m_maxParticles = -3;
  definition.m_trailLen = 99;
  definition.m_points = 0;
  std::string record = WriteEffectsRecord("NAME", definition);
  // A name, model and texture field full to their ends, without terminators.
  std::memset(&record[0], 'n', kEffectsNameSize);
  // Offsets count from the end of the name: the model text covers 233 to 283 and the texture text
  // starts at 292. With no terminator, only the field width can end them.
  std::memset(&record[kEffectsNameSize + 233], 'm', 51);
  std::memset(&record[kEffectsNameSize + 292], 't', 52);
  const std::string bytes = WriteEffectsFile({record});
  std::vector<EffectsSystemRecord> systems;
  CStr error;
  ASSERT_TRUE(Read(bytes, systems, error));
  EXPECT_EQ(systems[0].name.length(), 30);
  ParticleSystem read;
  FillFromEffectsRecord(systems[0], read);
  EXPECT_EQ(read.m_partsModelName.length(), 51);
  EXPECT_EQ(read.m_textureName.length(), 52);
  // Out of range values are held, not refused: -3 comes back as the full capacity, 99 as the
  // longest trail and 0 points as 1.
  EXPECT_EQ(read.m_maxParticles, kParticleCapacity);
  EXPECT_EQ(read.m_trailLen, kParticleMaxTrailLen);
  EXPECT_EQ(read.m_points, 1);
}

// One way to spoil a good file. The damage is a plain function pointer, so the lambdas in the
// table cannot capture anything.
struct BrokenFile {
  std::string name;
  void (*damage)(std::string& bytes);
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of BrokenFile.
// Without it, a failing row would be printed as raw bytes.
void PrintTo(const BrokenFile& row, std::ostream* out) { *out << row.name; }

// The 4 in the offsets skips the system count at the start of the file, so 4 + 522 and 4 + 526 are
// counts inside the first record. The huge values would overflow 32 bits once multiplied by a
// record size.
const BrokenFile kBroken[] = {
    {"ShorterThanItsCount", [](std::string& b) { b.resize(3); }},
    {"NegativeSystemCount", [](std::string& b) { PutU32(b, 0, 0xFFFFFFFFu); }},
    {"MoreSystemsThanBytes", [](std::string& b) { PutU32(b, 0, 3); }},
    {"HugeSystemCount", [](std::string& b) { PutU32(b, 0, 0x7FFFFFFFu); }},
    {"NegativeRecordCount", [](std::string& b) { PutU32(b, 4 + 522, 0x80000000u); }},
    {"RecordCountBeyondTheBytes", [](std::string& b) { PutU32(b, 4 + 526, 0x7FFFFFFFu); }},
    {"CutInsideTheRecords", [](std::string& b) { b.resize(b.size() - 10); }},
    {"CutInsideTheFixedPart", [](std::string& b) { b.resize(4 + kEffectsRecordFixed + 100); }},
    {"BytesAfterTheLastSystem", [](std::string& b) { b += "extra"; }},
};

class BrokenEffectsFileTest : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenEffectsFileTest, IsRefusedWithAReason) {
  ParticleSystem definition;
  definition.m_spaceAttrs[0].present = 1;
  // Two systems are written, so a count of 3 asks for just one more than the bytes hold.
  std::string bytes = WriteEffectsFile({WriteEffectsRecord("A", definition), WriteEffectsRecord("B", definition)});
  GetParam().damage(bytes);
  std::vector<EffectsSystemRecord> systems;
  CStr error;
  EXPECT_FALSE(Read(bytes, systems, error));
  EXPECT_FALSE(error.empty());
  // Nothing is kept from a refused file: with the last 10 bytes cut, the first system is still
  // whole, yet it is not handed out.
  EXPECT_TRUE(systems.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenEffectsFileTest, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

}  // namespace
