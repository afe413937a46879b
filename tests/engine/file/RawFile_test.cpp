/*
 * Checks how RawFile opens, reads, seeks and writes, against real files in temporary folders. The
 * reading tests share a fixture whose bool parameter becomes RawFile's third constructor argument,
 * so one rule runs both mapped and unmapped, with GetParam() picking the expected value where the
 * two differ. Seeking adds a table of cases that sets both outcomes side by side. The writing
 * tests that read their output back close the stream first.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/FileStream.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Every reading rule holds mapped (out of memory) and unmapped (through the handle).
class RawFileReading : public ::testing::TestWithParam<bool> {
 protected:
  ref_ptr<RawFile> OpenWith(const std::string& bytes) {
    // The file must exist before the constructor runs, because read mode does not create it.
    m_dir.Write("f.txt", bytes);
    return ref_ptr<RawFile>(new RawFile(m_dir.File("f.txt").c_str(), cmn::FILE_MODE_READ, GetParam()));
  }
  TempDir m_dir;
};

TEST_P(RawFileReading, TokensAreRunsOfBytesAboveSpace) {
  ref_ptr<RawFile> f = OpenWith("  12\t-3\r\nx");
  ASSERT_TRUE(f->IsOpen());
  EXPECT_EQ(f->IsMapped(), GetParam());
  CStr token;
  for (const char* expected : {"12", "-3", "x", ""}) {
    f->ReadToken(token);
    EXPECT_STREQ(token.c_str(), expected);
  }
  // Starting from 7 shows that ReadInt stores 0 when no token is left instead of leaving the
  // variable alone.
  int value = 7;
  f->ReadInt(value);
  EXPECT_EQ(value, 0);
}

// 4000000000 is above the signed 32-bit maximum of 2147483647, so it needs a true unsigned
// conversion. The byte 0xE0 is negative where char is signed, so the comparison with space must be
// unsigned or the word would end after "ab".
TEST_P(RawFileReading, NumbersAndHighBytes) {
  ref_ptr<RawFile> f = OpenWith("1.5 -42 4000000000 ab\xE0yz");
  float real = 0;
  int whole = 0;
  uint32_t unsignedValue = 0;
  CStr word;
  f->ReadFloat(real).ReadInt(whole).ReadUInt(unsignedValue).ReadToken(word);
  EXPECT_FLOAT_EQ(real, 1.5f);
  EXPECT_EQ(whole, -42);
  EXPECT_EQ(unsignedValue, 4000000000u);
  EXPECT_STREQ(word.c_str(), "ab\xE0yz");
}

// ReadLine still returns true with an empty line once the data has run out, so its result cannot
// serve to end a loop.
TEST_P(RawFileReading, LinesSkipEmptyLinesAndEndWithAnEmptyLine) {
  ref_ptr<RawFile> f = OpenWith("a\r\n\r\nb");
  CStr line;
  for (const char* expected : {"a", "b", ""}) {
    EXPECT_TRUE(f->ReadLine(line));
    EXPECT_STREQ(line.c_str(), expected);
  }
}

// The unmapped reader returns at most 1023 characters per call and leaves the rest for the next
// one: 1500 - 1023 = 477.
TEST_P(RawFileReading, LongTokenIsCutOnlyWhenUnmapped) {
  ref_ptr<RawFile> f = OpenWith(std::string(1500, 'k'));
  CStr token;
  f->ReadToken(token);
  if (GetParam()) {
    EXPECT_EQ(token.length(), 1500);
    return;
  }
  EXPECT_EQ(token.length(), 1023);
  f->ReadToken(token);
  EXPECT_EQ(token.length(), 477);
}

// Landing exactly on position 10 already counts as end of file and sets the error, and 50 is
// pulled back to 10.
TEST_P(RawFileReading, SeekToClampsAtTheEnd) {
  ref_ptr<RawFile> f = OpenWith("0123456789");
  EXPECT_EQ(f->SeekTo(9), 9u);
  EXPECT_EQ(f->GetError(), cmn::FS_ERROR_SUCCESS);
  EXPECT_FALSE(f->IsEOF());
  EXPECT_EQ(f->SeekTo(10), 10u);
  EXPECT_EQ(f->GetError(), cmn::FS_ERROR_HANDLE_EOF);
  EXPECT_TRUE(f->IsEOF());
  EXPECT_EQ(f->SeekTo(50), 10u);
  EXPECT_EQ(f->Tell(), 10u);
}

TEST_P(RawFileReading, ReadElementsCountsWholeElements) {
  ref_ptr<RawFile> f = OpenWith("0123456789");
  uint32_t words[3] = {};
  EXPECT_EQ(f->ReadElements(words, 4, 3), 2u);
  EXPECT_TRUE(f->IsEOF());
  EXPECT_EQ(f->ReadElements(words, 4, 0), 0u);
}

TEST_P(RawFileReading, PeekDoesNotMove) {
  ref_ptr<RawFile> f = OpenWith("abcdef");
  char bytes[4] = {};
  EXPECT_EQ(f->Peek(bytes, 3), 3u);
  EXPECT_EQ(f->Tell(), 0u);
  EXPECT_EQ(f->Read(bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, 4), "abcd");
  EXPECT_EQ(f->Read(bytes, 4), 2u);
}

TEST_P(RawFileReading, WritingToAReadStreamIsRefused) {
  ref_ptr<RawFile> f = OpenWith("abc");
  EXPECT_EQ(f->Write("x", 1), 0u);
  EXPECT_EQ(f->GetError(), cmn::FS_ERROR_INVALID_HANDLE);
  f->WriteString("x");
  EXPECT_EQ(f->GetError(), cmn::FS_ERROR_INVALID_ACCESS);
  EXPECT_EQ(ReadFile(m_dir.File("f.txt")), "abc");
}

TEST_P(RawFileReading, CloneStartsWhereTheSourceIs) {
  ref_ptr<RawFile> f = OpenWith("abcdef");
  char byte = 0;
  f->Read(&byte, 1);
  ref_ptr<cmn::FileStream> copy(f->Clone());
  ASSERT_TRUE(copy->IsOpen());
  EXPECT_EQ(copy->GetSize(), 6u);
  copy->Read(&byte, 1);
  EXPECT_EQ(byte, 'b');
  // A mapped copy has its own cursor; an unmapped one shares the file pointer.
  f->Read(&byte, 1);
  EXPECT_EQ(byte, GetParam() ? 'b' : 'c');
}

// A request for mapping falls back to unmapped reading here, so callers must ask IsMapped() rather
// than rely on the flag they passed.
TEST_P(RawFileReading, EmptyFileIsNeverMapped) {
  ref_ptr<RawFile> f = OpenWith("");
  ASSERT_TRUE(f->IsOpen());
  EXPECT_FALSE(f->IsMapped());
  EXPECT_TRUE(f->IsEOF());
  CStr token("old");
  f->ReadToken(token);
  EXPECT_STREQ(token.c_str(), "");
}

INSTANTIATE_TEST_SUITE_P(MappedAndUnmapped, RawFileReading, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Mapped" : "Unmapped"; });

// There is no unmapped error field because the unmapped stream must report 0 in each case. The
// positions differ only for a negative offset from the beginning: mapped clamps to 0, unmapped
// stays at 4.
struct SeekCase {
  const char* name;
  int32_t offset;
  int origin;
  uint32_t mappedPosition;
  int32_t mappedError;
  uint32_t unmappedPosition;
};

// The stream is 10 bytes long and sits at position 4 before every seek.
TEST(RawFileSeek, ClampsIntoTheData) {
  // From position 4, current -9 gives -5 and clamps to 0; end -3 gives 10 - 3 = 7. In mapped mode,
  // begin 10 reaches the end without an error, while current +6 reaches the same place with one.
  const SeekCase cases[] = {
      {"begin", 3, cmn::SEEK_ORIGIN_BEGIN, 3, 0, 3},
      {"begin negative", -5, cmn::SEEK_ORIGIN_BEGIN, 0, 0, 4},
      {"begin at end", 10, cmn::SEEK_ORIGIN_BEGIN, 10, 0, 10},
      {"begin past end", 11, cmn::SEEK_ORIGIN_BEGIN, 10, cmn::FS_ERROR_HANDLE_EOF, 10},
      {"current back", -2, cmn::SEEK_ORIGIN_CURRENT, 2, 0, 2},
      {"current before start", -9, cmn::SEEK_ORIGIN_CURRENT, 0, 0, 0},
      {"current to end", 6, cmn::SEEK_ORIGIN_CURRENT, 10, cmn::FS_ERROR_HANDLE_EOF, 10},
      {"current past end", 60, cmn::SEEK_ORIGIN_CURRENT, 10, cmn::FS_ERROR_HANDLE_EOF, 10},
      {"end back", -3, cmn::SEEK_ORIGIN_END, 7, 0, 7},
      {"end forward", 3, cmn::SEEK_ORIGIN_END, 10, cmn::FS_ERROR_HANDLE_EOF, 10},
      {"end before start", -30, cmn::SEEK_ORIGIN_END, 0, 0, 0},
  };
  TempDir dir;
  dir.Write("f.bin", "0123456789");
  for (const SeekCase& c : cases) {
    for (bool mapped : {true, false}) {
      ref_ptr<RawFile> f(new RawFile(dir.File("f.bin").c_str(), cmn::FILE_MODE_READ, mapped));
      f->SeekTo(4);
      EXPECT_EQ(f->Seek(c.offset, c.origin), 0) << c.name;
      EXPECT_EQ(f->Tell(), mapped ? c.mappedPosition : c.unmappedPosition) << c.name << " mapped " << mapped;
      EXPECT_EQ(f->GetError(), mapped ? c.mappedError : 0) << c.name << " mapped " << mapped;
    }
  }
}

TEST(RawFileSeek, ClosedStreamOrUnknownOriginFails) {
  TempDir dir;
  dir.Write("f.bin", "0123");
  RawFile closed;
  EXPECT_EQ(closed.Seek(0, cmn::SEEK_ORIGIN_BEGIN), -1);
  EXPECT_EQ(closed.SeekTo(1), 0u);
  EXPECT_EQ(closed.GetError(), cmn::FS_ERROR_INVALID_HANDLE);
  ref_ptr<RawFile> f(new RawFile(dir.File("f.bin").c_str(), cmn::FILE_MODE_READ, true));
  EXPECT_EQ(f->Seek(0, 3), -1);
}

// Path() reports the spelling found on disk, not the one asked for.
TEST(RawFileOpen, FindsTheFileInAnyCaseAndWithBackslashes) {
  TempDir dir;
  dir.Write("Data/Sub/Foo.TXT", "found");
  for (const char* name : {"Data/Sub/Foo.TXT", "data/sub/foo.txt", "DATA\\SUB\\FOO.txt"}) {
    ref_ptr<RawFile> f(new RawFile((dir.Path() + "/" + name).c_str(), cmn::FILE_MODE_READ, false));
    ASSERT_TRUE(f->IsOpen()) << name;
    EXPECT_EQ(f->GetSize(), 5u);
    EXPECT_EQ(std::string(f->Path().c_str()), dir.File("Data/Sub/Foo.TXT"));
  }
}

// The open error lasts only until a later call fails: Read replaces ENOENT with the invalid handle
// code. Clone still yields an object, itself closed.
TEST(RawFileOpen, MissingFileStaysClosedWithTheSystemError) {
  TempDir dir;
  ref_ptr<RawFile> f(new RawFile(dir.File("none.txt").c_str(), cmn::FILE_MODE_READ, true));
  EXPECT_FALSE(f->IsOpen());
  EXPECT_EQ(f->GetError(), ENOENT);
  EXPECT_TRUE(f->IsEOF());
  char byte;
  EXPECT_EQ(f->Read(&byte, 1), 0u);
  EXPECT_EQ(f->GetError(), cmn::FS_ERROR_INVALID_HANDLE);
  ref_ptr<cmn::FileStream> copy(f->Clone());
  EXPECT_FALSE(copy->IsOpen());
}

TEST(RawFileOpen, AnOpenStreamCannotBeOpenedAgain) {
  TempDir dir;
  dir.Write("a.txt", "a");
  dir.Write("b.txt", "bb");
  ref_ptr<RawFile> f(new RawFile(dir.File("a.txt").c_str(), cmn::FILE_MODE_READ, false));
  EXPECT_EQ(f->Open(dir.File("b.txt").c_str(), cmn::FILE_MODE_READ), 1);
  EXPECT_EQ(f->GetSize(), 1u);
}

TEST(RawFileWrite, TextWritersAddNoSeparators) {
  TempDir dir;
  ref_ptr<RawFile> f(new RawFile(dir.File("out.txt").c_str(), cmn::FILE_MODE_WRITE, true));
  ASSERT_TRUE(f->IsOpen());
  // The size adds up as 1 + 1 + 1 + 5 + 0 + 10 = 18: the float is written with three decimals as
  // 2.250, and a null string adds nothing.
  f->WriteInt(5).WriteInt(6).WriteString(" ").WriteFloat(2.25f).WriteString(nullptr).WriteUInt(4000000000u);
  EXPECT_EQ(f->GetSize(), 18u);
  EXPECT_EQ(f->Flush(), 0);
  EXPECT_EQ(f->Write("!", 1), 1u);
  EXPECT_EQ(f->GetSize(), 19u);
  f->Close();
  EXPECT_EQ(ReadFile(dir.File("out.txt")), "56 2.2504000000000!");
}

// Write mode reuses the existing name whatever its case and replaces the whole contents. The empty
// result for config.cfg shows that no second file was filled.
TEST(RawFileWrite, ReplacesAFileSpelledInAnotherCase) {
  TempDir dir;
  dir.Write("Config.CFG", "old contents");
  ref_ptr<RawFile> f(new RawFile(dir.File("config.cfg").c_str(), cmn::FILE_MODE_WRITE, false));
  f->WriteString("new");
  f->Close();
  EXPECT_EQ(ReadFile(dir.File("Config.CFG")), "new");
  EXPECT_EQ(ReadFile(dir.File("config.cfg")), "");
}

// A refused ReadToken or ReadInt leaves its argument untouched, unlike a read at the end of the
// data, which stores an empty string or 0. ReadLine clears its argument and returns false.
TEST(RawFileWrite, ReadingFromAWriteStreamIsRefused) {
  TempDir dir;
  ref_ptr<RawFile> f(new RawFile(dir.File("out.txt").c_str(), cmn::FILE_MODE_WRITE, false));
  CStr text("kept");
  int value = 9;
  f->ReadToken(text).ReadInt(value);
  EXPECT_STREQ(text.c_str(), "kept");
  EXPECT_EQ(value, 9);
  EXPECT_EQ(f->GetError(), cmn::FS_ERROR_INVALID_ACCESS);
  EXPECT_FALSE(f->ReadLine(text));
  EXPECT_STREQ(text.c_str(), "");
}

TEST(RawFileWrite, AFolderThatDoesNotExistCannotBeWritten) {
  TempDir dir;
  ref_ptr<RawFile> f(new RawFile(dir.File("no/such/out.txt").c_str(), cmn::FILE_MODE_WRITE, false));
  EXPECT_FALSE(f->IsOpen());
  EXPECT_EQ(f->GetError(), ENOENT);
}

}  // namespace
