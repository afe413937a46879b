/*
 * Checks the read-only stream over one pack entry: token and line reading, seeking, refused
 * writes, and what a stream without data answers. The fixture writes a pack with plain and
 * compressed entries and opens it once per test, and streams are then made from a name and that
 * pack. Each stream keeps its own position and its own hold on the pack.
 */
#include <gtest/gtest.h>

#include <string>

#include "FileTestHelpers.h"
#include "core/FileStream.h"
#include "core/GdpPack.h"
#include "core/ref_ptr.h"
#include "support/EngineTest.h"

using testing_support::TempDir;

namespace {

class MemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gdp::GdpWriter writer;
    // Mixes spaces, a tab, blank lines and a negative number, and ends in a 1500-character token
    // that has no separator after it.
    writer.Add("text.txt", std::string("  12\t-3\r\n\r\nword ") + std::string(1500, 'k'), gdp::Storage::Plain);
    writer.Add("digits.bin", std::string("0123456789"), gdp::Storage::Deflate);
    writer.Add("lines.txt", std::string("a\r\n\r\nb"));
    m_dir.Write("p.gdp", file_tests::AsString(writer.Build()));
    m_pack = new GdpPack(true);
    ASSERT_EQ(m_pack->Open(m_dir.File("p.gdp").c_str()), GDP_OPEN_OK);
  }
  ref_ptr<MemFile> Entry(const char* name) { return ref_ptr<MemFile>(new MemFile(name, m_pack.get())); }

  TempDir m_dir;
  ref_ptr<GdpPack> m_pack;
};

TEST_F(MemFileTest, ReadsTextWithoutALengthLimit) {
  ref_ptr<MemFile> f = Entry("text.txt");
  ASSERT_TRUE(f->IsOpen());
  int a = 0, b = 0;
  CStr word, longToken, end("x");
  f->ReadInt(a).ReadInt(b).ReadToken(word).ReadToken(longToken).ReadToken(end);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_STREQ(word.c_str(), "word");
  EXPECT_EQ(longToken.length(), 1500);
  EXPECT_STREQ(end.c_str(), "");
  EXPECT_TRUE(f->IsEOF());

  ref_ptr<MemFile> lines = Entry("lines.txt");
  CStr line;
  // The run of two line ends counts as one break, so the blank line is skipped. A read at the end
  // still returns true and gives an empty line.
  for (const char* expected : {"a", "b", ""}) {
    EXPECT_TRUE(lines->ReadLine(line));
    EXPECT_STREQ(line.c_str(), expected);
  }
}

TEST_F(MemFileTest, SeekingFromTheStartToTheEndRecordsEof) {
  ref_ptr<MemFile> f = Entry("digits.bin");
  ASSERT_EQ(f->GetSize(), 10u);
  EXPECT_EQ(f->Seek(9, cmn::SEEK_ORIGIN_BEGIN), 0);
  EXPECT_EQ(f->GetError(), cmn::FS_ERROR_SUCCESS);
  // The position just past the last byte is valid, but reaching it sets the end-of-file error,
  // which position 9 did not.
  EXPECT_EQ(f->Seek(10, cmn::SEEK_ORIGIN_BEGIN), 0);
  EXPECT_EQ(f->GetError(), cmn::FS_ERROR_HANDLE_EOF);
  EXPECT_EQ(f->Seek(-4, cmn::SEEK_ORIGIN_END), 0);
  char bytes[8] = {};
  // Four from the end is position 6, with four bytes left. One whole element of three fits and
  // gives "678"; the incomplete second one is not counted.
  EXPECT_EQ(f->ReadElements(bytes, 3, 2), 1u);
  EXPECT_EQ(std::string(bytes, 3), "678");
  // A target past the end is cut to the size, 10.
  EXPECT_EQ(f->SeekTo(12), 10u);
  EXPECT_EQ(f->Tell(), 10u);
  EXPECT_EQ(f->Seek(0, 5), -1);
}

TEST_F(MemFileTest, NeverWrites) {
  ref_ptr<MemFile> f = Entry("digits.bin");
  EXPECT_EQ(f->Write("x", 1), 0u);
  f->WriteString("x").WriteInt(1).WriteFloat(1.0f);
  EXPECT_EQ(f->Flush(), 1);
  EXPECT_EQ(f->Open("other", 0), 0);
  char byte = 0;
  // Reads the first byte to show that the refused calls neither moved the position nor changed the
  // data.
  f->Read(&byte, 1);
  EXPECT_EQ(byte, '0');
}

TEST_F(MemFileTest, AnAbsentNameGivesAClosedStream) {
  ref_ptr<MemFile> f = Entry("missing.txt");
  EXPECT_FALSE(f->IsOpen());
  EXPECT_TRUE(f->IsEOF());
  char byte = 0;
  EXPECT_EQ(f->Read(&byte, 1), 0u);
  CStr line("x");
  EXPECT_FALSE(f->ReadLine(line));
  EXPECT_STREQ(line.c_str(), "");
  EXPECT_EQ(f->Seek(0, cmn::SEEK_ORIGIN_BEGIN), -1);
  int value = 5;
  f->ReadInt(value);
  // A closed MemFile sets the number to 0, where a detached proxy leaves it alone.
  EXPECT_EQ(value, 0);
}

TEST_F(MemFileTest, CloneIsClosedAndCloseReleasesTheData) {
  ref_ptr<MemFile> f = Entry("digits.bin");
  ref_ptr<cmn::FileStream> copy(f->Clone());
  EXPECT_FALSE(copy->IsOpen());
  EXPECT_EQ(f->Close(), 1);
  EXPECT_FALSE(f->IsOpen());
  EXPECT_EQ(f->GetSize(), 0u);
  char byte = 0;
  EXPECT_EQ(f->Read(&byte, 1), 0u);
}

TEST_F(MemFileTest, KeepsItsPackAlive) {
  ref_ptr<MemFile> f = Entry("text.txt");
  // Drops the fixture's reference, so the stream's own reference is what keeps the bytes valid.
  m_pack.reset();
  CStr token;
  f->ReadToken(token);
  EXPECT_STREQ(token.c_str(), "12");
}

}  // namespace
