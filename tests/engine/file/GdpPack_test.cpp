/*
 * Checks how packs are opened and how their entries are read, by building a pack with the writer
 * and, for many cases, patching its bytes before opening it. The reading tests run over three ways
 * of supplying the bytes, so those ways must agree. Damage to the header or directory is expected
 * to refuse the whole pack, while damage to one entry must show only when that entry is read. A
 * log capture is created before the open where a message is expected, since the messages come from
 * opening or reading.
 */
#include "core/GdpPack.h"

#include <gtest/gtest.h>

#include <string>

#include "FileTestHelpers.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

using file_tests::AsString;
using file_tests::GetI32;
using file_tests::PutI32;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

std::string Entry(GdpPack& pack, const char* name) {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  int32_t handle = pack.GetData(name, data, length);
  if (handle == 0) return "<none>";
  std::string bytes(reinterpret_cast<const char*>(data), length);
  pack.ReleaseData(handle);
  return bytes;
}

// The test parameter: how the pack gets its bytes. Mapped and Unmapped open a file with the flag
// on or off, and Buffer hands over a byte vector.
enum class PackSource { Mapped, Unmapped, Buffer };

// Every case runs on a mapped and on an unmapped pack file, and on a pack read from a buffer.
class GdpPackReading : public ::testing::TestWithParam<PackSource> {
 protected:
  // Uses EXPECT because a fatal assertion needs a function returning void. The pack is returned
  // even when the result was not the expected one, so callers go on with whatever state it is in.
  ref_ptr<GdpPack> OpenPack(const std::string& bytes, int expected = GDP_OPEN_OK) {
    ref_ptr<GdpPack> pack(new GdpPack(GetParam() == PackSource::Mapped));
    if (GetParam() == PackSource::Buffer) {
      EXPECT_EQ(pack->OpenBuffer(std::vector<uint8_t>(bytes.begin(), bytes.end()), "test.gdp"), expected);
      return pack;
    }
    m_dir.Write("test.gdp", bytes);
    EXPECT_EQ(pack->Open(m_dir.File("test.gdp").c_str()), expected);
    return pack;
  }
  ref_ptr<GdpPack> OpenPack(const gdp::GdpWriter& writer) { return OpenPack(AsString(writer.Build())); }

  TempDir m_dir;
};

TEST_P(GdpPackReading, EntriesRoundTripPlainAndCompressed) {
  const std::string text = file_tests::RepeatedText(200);
  gdp::GdpWriter writer;
  writer.Add("data/plain.txt", text, gdp::Storage::Plain);
  writer.Add("data/packed.xml", text, gdp::Storage::Deflate);
  writer.Add("data/empty.txt", std::string(), gdp::Storage::Plain);
  std::string bytes = AsString(writer.Build());
  // Both entries hold the same text, so two plain copies alone would reach twice its size. Staying
  // below that, header and directory included, proves that the second one shrank.
  ASSERT_LT(bytes.size(), 2 * text.size()) << "the second entry should be compressed";
  ref_ptr<GdpPack> pack = OpenPack(bytes);
  // A pack read from a buffer also reports itself as mapped, although its constructor flag was
  // false.
  EXPECT_EQ(pack->IsMapped(), GetParam() != PackSource::Unmapped);
  EXPECT_EQ(Entry(*pack, "data/plain.txt"), text);
  EXPECT_EQ(Entry(*pack, "data/packed.xml"), text);
  EXPECT_EQ(Entry(*pack, "data/empty.txt"), "");
  EXPECT_EQ(Entry(*pack, "data/other.txt"), "<none>");
}

TEST_P(GdpPackReading, LookupsAreNormalisedButStoredNamesAreNot) {
  gdp::GdpWriter writer;
  writer.Add("data/if/frames.xml", std::string("frames"));
  writer.Add("data/abc.txt", std::string("abc"));
  std::string bytes = AsString(writer.Build());
  std::size_t upper = bytes.find("data/abc.txt");
  // Renames the entry inside the finished pack. The new text has the same length, so the offsets
  // and record lengths stay valid.
  bytes.replace(upper, 4, "DATA");
  ref_ptr<GdpPack> pack = OpenPack(bytes);
  EXPECT_TRUE(pack->Exists("Data\\IF\\Frames.XML"));
  EXPECT_EQ(Entry(*pack, "DATA\\if/frames.xml"), "frames");
  // The name asked for is turned into lower case and the stored one is compared as it is. Both
  // spellings therefore look for data/abc.txt and miss the stored DATA/abc.txt.
  EXPECT_FALSE(pack->Exists("DATA/abc.txt"));
  EXPECT_FALSE(pack->Exists("data/abc.txt"));
  std::vector<CStr> names;
  pack->ListNames(names);
  ASSERT_EQ(names.size(), 2u);
  // The listing gives the stored spelling, even for an entry that no lookup can reach.
  EXPECT_STREQ(names[0].c_str(), "DATA/abc.txt");
  EXPECT_STREQ(names[1].c_str(), "data/if/frames.xml");
}

TEST_P(GdpPackReading, TheLaterOfTwoRecordsWithOneNameWins) {
  gdp::GdpWriter writer;
  writer.Add("a.txt", std::string("first"));
  writer.Add("b.txt", std::string("second"));
  std::string bytes = AsString(writer.Build());
  // Turns the second record's name into a.txt without changing its length, which gives the
  // directory two records with one name.
  bytes[bytes.find("b.txt")] = 'a';
  ref_ptr<GdpPack> pack = OpenPack(bytes);
  EXPECT_EQ(Entry(*pack, "a.txt"), "second");
}

// Unpacking makes a new buffer for each call, so two readers of one entry do not share bytes and
// each handle has to be released on its own.
TEST_P(GdpPackReading, ACompressedEntryOpenedTwiceHasTwoBuffers) {
  gdp::GdpWriter writer;
  writer.Add("a.txt", file_tests::RepeatedText(50));
  ref_ptr<GdpPack> pack = OpenPack(writer);
  const uint8_t* first = nullptr;
  const uint8_t* second = nullptr;
  uint32_t length = 0;
  int32_t a = pack->GetData("a.txt", first, length);
  int32_t b = pack->GetData("a.txt", second, length);
  EXPECT_NE(a, 0);
  EXPECT_NE(a, b);
  EXPECT_NE(first, second);
  pack->ReleaseData(a);
  pack->ReleaseData(b);
  // Releases the same handle again: a handle that is already gone must be ignored.
  pack->ReleaseData(b);
}

TEST_P(GdpPackReading, ReadRegionIsCutToTheFile) {
  gdp::GdpWriter writer;
  writer.Add("a.txt", std::string("0123456789"), gdp::Storage::Plain);
  std::string bytes = AsString(writer.Build());
  ref_ptr<GdpPack> pack = OpenPack(bytes);
  // Starts with a pointer and a length that are plainly not results, so it shows when the call
  // clears the pointer.
  const uint8_t* data = reinterpret_cast<const uint8_t*>("x");
  uint32_t length = 99;
  // An offset exactly at the end leaves nothing to read, so the result is handle 0 even though
  // four bytes were asked for.
  EXPECT_EQ(pack->ReadRegion(bytes.size(), 4, length, data), 0);
  EXPECT_EQ(data, nullptr);
  // Asks for 100 bytes starting four before the end and gets the four that exist. They are "6789"
  // because the data of the single plain entry ends the file.
  int32_t handle = pack->ReadRegion(bytes.size() - 4, 100, length, data);
  EXPECT_NE(handle, 0);
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), "6789");
  pack->ReleaseData(handle);
}

TEST_P(GdpPackReading, AnotherVersionOpensEmpty) {
  gdp::GdpWriter writer;
  writer.Add("a.txt", std::string("a"));
  std::string bytes = AsString(writer.Build());
  // Byte 3 holds the version. Such a pack still opens with GDP_OPEN_OK, which OpenPack checks, but
  // it has no entries and leaves a log line.
  bytes[3] = 2;
  LogCapture log;
  ref_ptr<GdpPack> pack = OpenPack(bytes);
  EXPECT_FALSE(pack->Exists("a.txt"));
  EXPECT_TRUE(log.Contains("has version 2"));
}

// Gives each instance a readable suffix. Buffer leaves the switch and is handled by the last
// return, so there is a return on every path.
std::string SourceName(const ::testing::TestParamInfo<PackSource>& info) {
  switch (info.param) {
    case PackSource::Mapped: return "Mapped";
    case PackSource::Unmapped: return "Unmapped";
    case PackSource::Buffer: break;
  }
  return "Buffer";
}

INSTANTIATE_TEST_SUITE_P(Sources, GdpPackReading,
                         ::testing::Values(PackSource::Mapped, PackSource::Unmapped, PackSource::Buffer), SourceName);

// A pack of two plain entries, "a.txt" and "b.txt", damaged one way per case.
struct DamageCase {
  // The damage function patches the finished bytes in place, result is the code Open should give,
  // and logged is a piece of the expected message.
  const char* name;
  void (*damage)(std::string& bytes);
  int result;
  const char* logged;
};

using namespace file_tests;

// The second record starts after the first, whose length the writer padded to 52.
constexpr std::size_t kSecondRecord = kFirstRecord + 52;

// Two 52-byte records follow the 36-byte header, at 36 and 88, and end at 140. Cutting the file to
// 98 bytes thus splits the second record, and a length of 400 runs past the end. The name starts
// 44 bytes into a record and "a.txt" fills bytes 44 to 48, so a record length of 49 stops just
// before the terminating NUL.
const DamageCase kDamagedPacks[] = {
    {"TooShort", [](std::string& b) { b.resize(20); }, GDP_OPEN_NOT_A_PACK, "too short"},
    {"WrongSignature", [](std::string& b) { b[2] = 'X'; }, GDP_OPEN_NOT_A_PACK, "is not a pack"},
    {"TruncatedDirectory", [](std::string& b) { b.resize(kSecondRecord + 10); }, GDP_OPEN_NOT_A_PACK, "does not fit"},
    {"NegativeCount", [](std::string& b) { PutI32(b, kCountAt, -1); }, GDP_OPEN_NOT_A_PACK, "does not fit"},
    {"NegativeDirectorySize", [](std::string& b) { PutI32(b, kDirectorySizeAt, -40); }, GDP_OPEN_NOT_A_PACK,
     "does not fit"},
    {"DirectoryPastTheEnd", [](std::string& b) { PutI32(b, kDirectorySizeAt, 0x7FFFFFF0); }, GDP_OPEN_NOT_A_PACK,
     "does not fit"},
    {"CountBeyondTheDirectory", [](std::string& b) { PutI32(b, kCountAt, 1000); }, GDP_OPEN_NOT_A_PACK, "cannot fit"},
    {"ZeroRecordLength", [](std::string& b) { PutI32(b, kFirstRecord, 0); }, GDP_OPEN_NOT_A_PACK, "bad length 0"},
    {"NegativeRecordLength", [](std::string& b) { PutI32(b, kSecondRecord, -52); }, GDP_OPEN_NOT_A_PACK,
     "bad length -52"},
    {"RecordPastTheDirectory", [](std::string& b) { PutI32(b, kSecondRecord, 400); }, GDP_OPEN_NOT_A_PACK,
     "bad length 400"},
    {"UnterminatedName", [](std::string& b) { PutI32(b, kFirstRecord, 49); }, GDP_OPEN_NOT_A_PACK, "not terminated"},
};

class DamagedPack : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedPack, IsRefusedWithALogLine) {
  gdp::GdpWriter writer;
  writer.Add("a.txt", std::string("alpha"), gdp::Storage::Plain);
  writer.Add("b.txt", std::string("beta"), gdp::Storage::Plain);
  std::string bytes = AsString(writer.Build());
  GetParam().damage(bytes);
  TempDir dir;
  dir.Write("bad.gdp", bytes);
  // One capture spans both modes, so the message is looked for once, after the loop.
  LogCapture log;
  for (bool mapped : {true, false}) {
    ref_ptr<GdpPack> pack(new GdpPack(mapped));
    EXPECT_EQ(pack->Open(dir.File("bad.gdp").c_str()), GetParam().result);
    // A refused pack must answer lookups like an empty one, with none of the records read before
    // the damage left behind.
    EXPECT_FALSE(pack->Exists("a.txt"));
    EXPECT_FALSE(pack->Exists("b.txt"));
  }
  EXPECT_TRUE(log.Contains(GetParam().logged)) << "log lacks: " << GetParam().logged;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPack, ::testing::ValuesIn(kDamagedPacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GdpPackOpen, AMissingFileCannotBeOpened) {
  TempDir dir;
  LogCapture log;
  ref_ptr<GdpPack> pack(new GdpPack(true));
  // A missing file has its own code, apart from a file that opens but is not a pack.
  EXPECT_EQ(pack->Open(dir.File("none.gdp").c_str()), GDP_OPEN_CANNOT_OPEN);
  EXPECT_TRUE(log.Contains("cannot be opened"));
}

// Damage inside one entry leaves the rest of the pack readable. The pack holds "a.txt"
// (plain), "b.xml" (compressed) and "c.txt" (plain); records are 52 bytes long.
struct EntryDamageCase {
  // The second argument of damage is the offset of the entry's directory record, so a case can
  // patch fields without knowing where the record lies.
  const char* name;
  const char* entry;
  void (*damage)(std::string& bytes, std::size_t record);
  const char* logged;
};

// Shifts the size that the writer recorded instead of setting a fixed one. A delta of 1 or -1
// gives the smallest possible mismatch with the real unpacked length.
void SetUnpackedSize(std::string& bytes, std::size_t record, int delta) {
  PutI32(bytes, record + kRecordUnpacked, GetI32(bytes, record + kRecordUnpacked) + delta);
}

// The offset and size cases point outside the file or give a size no entry can have. The "is
// damaged" cases pass those checks and fail while unpacking. 1 << 20 is 1048576 bytes, far more
// than this small pack holds.
const EntryDamageCase kDamagedEntries[] = {
    {"DataOutsideTheFile", "b.xml", [](std::string& b, std::size_t r) { PutI32(b, r + kRecordOffset, 0x7FFFFFF0); },
     "data outside the file"},
    {"StoredSizePastTheEnd", "b.xml", [](std::string& b, std::size_t r) { PutI32(b, r + kRecordStored, 1 << 20); },
     "data outside the file"},
    {"ImpossibleUnpackedSize", "b.xml", [](std::string& b, std::size_t r) { PutI32(b, r + kRecordUnpacked, -1); },
     "impossible unpacked size"},
    {"LargerUnpackedSize", "b.xml", [](std::string& b, std::size_t r) { SetUnpackedSize(b, r, 1); }, "is damaged"},
    {"SmallerUnpackedSize", "b.xml", [](std::string& b, std::size_t r) { SetUnpackedSize(b, r, -1); }, "is damaged"},
    {"BrokenDeflateStream", "b.xml",
     [](std::string& b, std::size_t r) {
       // Finds the entry's data through its record and overwrites ten bytes, the third to the
       // twelfth, leaving the first two and the recorded sizes as they were.
       auto data = static_cast<std::size_t>(GetI32(b, r + kRecordOffset));
       for (std::size_t i = data + 2; i < data + 12; ++i) b[i] = static_cast<char>(0xFF);
     },
     "is damaged"},
    {"PlainDataMarkedPacked", "a.txt", [](std::string& b, std::size_t r) { b[r + kRecordPacked] = 1; }, "is damaged"},
};

class DamagedEntry : public ::testing::TestWithParam<EntryDamageCase> {};

TEST_P(DamagedEntry, YieldsNoDataAndALogLine) {
  gdp::GdpWriter writer;
  writer.Add("a.txt", std::string("alpha"), gdp::Storage::Plain);
  writer.Add("b.xml", file_tests::RepeatedText(40), gdp::Storage::Deflate);
  writer.Add("c.txt", std::string("gamma"), gdp::Storage::Plain);
  std::string bytes = AsString(writer.Build());
  // The table damages a.txt or b.xml, so the first letter is enough to choose between record one
  // at 36 and record two at 88.
  std::size_t record = GetParam().entry[0] == 'a' ? kFirstRecord : kSecondRecord;
  GetParam().damage(bytes, record);
  TempDir dir;
  dir.Write("bad.gdp", bytes);
  LogCapture log;
  for (bool mapped : {true, false}) {
    ref_ptr<GdpPack> pack(new GdpPack(mapped));
    // Opening succeeds because the entry's data is not examined until it is asked for.
    ASSERT_EQ(pack->Open(dir.File("bad.gdp").c_str()), GDP_OPEN_OK);
    // Values other than null and 0 show that a failed GetData clears both outputs.
    const uint8_t* data = reinterpret_cast<const uint8_t*>("x");
    uint32_t length = 7;
    EXPECT_EQ(pack->GetData(GetParam().entry, data, length), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
    // The entry after the damaged one still reads correctly in the same pack.
    EXPECT_EQ(Entry(*pack, "c.txt"), "gamma");
  }
  EXPECT_TRUE(log.Contains(GetParam().logged)) << "log lacks: " << GetParam().logged;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedEntry, ::testing::ValuesIn(kDamagedEntries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
