// Loading text files: marks, declarations, UTF-8 detection, NUL removal, byte-order swapping,
// conversion, and the file errors (missing file, not a regular file, over the size limit).
#include "probe/xml/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/codepage.h"
#include "probe/xml/xml_doc.h"

namespace xml {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetAnsiCodePage(936);
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("xml_text_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "clientconfig");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // Leaves the directory before removing it. The size limit is process-wide, so one left at 10
  // would make later tests fail; this runs even after a failed ASSERT.
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
    win32::SetAnsiCodePage(0);
    SetFileSizeLimit(0);
  }
  // Replaces the whole content. The unnamed stream is destroyed at the end of the statement, which
  // flushes and closes the file before a load opens it.
  void Write(const std::string& bytes) {
    std::ofstream(dir_ / "clientconfig" / "default.xml", std::ios::binary) << bytes;
  }
  std::filesystem::path dir_, old_;
};

TEST_F(TextFileTest, MissingFileIsAFileError) {
  CXmlDoc d;
  EXPECT_FALSE(d.LoadFromFile("clientconfig\\default.xml"));
  // n carries the Windows error code, 2 for a missing file, and the message stops before the
  // system's line break.
  EXPECT_EQ("<file_error msg=\"The system cannot find the file specified.\" n=\"2\"/>",
            d.resultLog());
  EXPECT_EQ("", d.text());
  EXPECT_FALSE(d.IsWellFormed());
}

TEST_F(TextFileTest, DirectoriesFifosAndOversizedFilesAreRefused) {
  CXmlDoc d;
  EXPECT_FALSE(d.LoadFromFile("clientconfig"));
  EXPECT_EQ("<file_error msg=\"Access is denied.\" n=\"5\"/>", d.resultLog());
  // A plain open of a FIFO without a writer waits, so a loader that did that would hang the test
  // rather than fail it.
  ASSERT_EQ(0, ::mkfifo("clientconfig/fifo.xml", 0600));
  EXPECT_FALSE(d.LoadFromFile("clientconfig\\fifo.xml"));  // does not block
  EXPECT_EQ("<file_error msg=\"Access is denied.\" n=\"5\"/>", d.resultLog());
  Write("<r>0123456789</r>");
  // The file has 17 bytes, so a limit of 10 refuses it; once the pin is removed the same file
  // loads.
  SetFileSizeLimit(10);
  EXPECT_FALSE(d.LoadFromFile("clientconfig\\default.xml"));
  EXPECT_NE(std::string::npos, d.resultLog().find("n=\"223\""));
  SetFileSizeLimit(0);
  EXPECT_TRUE(d.LoadFromFile("clientconfig\\default.xml"));
}

// A null log or text leaves that part unchecked. bytes is a std::string because some cases hold
// NUL bytes, which a given length keeps.
struct LoadCase {
  const char* what;
  std::string bytes;
  const char* log;
  const char* text;
};

TEST_F(TextFileTest, EncodingsAreFoundAndConverted) {
  // Lengths count units after the mark: the UTF-16 cases have 10 bytes, less 2 for the mark, which
  // makes 4 units. In the NUL case the read length 9 is taken before removal, and 9 - 2 gives the
  // 7 bytes converted. GB2312 needs no conversion under page 936, so that case has no converted_to
  // record.
  const LoadCase cases[] = {
      {"utf-8 with mark", "\xEF\xBB\xBF<r>\xE4\xB8\xAD</r>",
       "<bom/><read encoding=\"UTF-8\" length=\"10\"/><converted_to encoding=\"\" length=\"9\"/>",
       "<r>\xD6\xD0</r>"},
      {"declared GB2312", "<?xml version=\"1.0\" encoding=\"GB2312\"?><r>\xD6\xD0</r>",
       "<read encoding=\"GB2312\" length=\"48\"/>",
       "<?xml version=\"1.0\" encoding=\"GB2312\"?><r>\xD6\xD0</r>"},
      {"starts with '<'", "<r>\xE4\xB8\xAD</r>",
       "<read encoding=\"UTF-8\" length=\"10\"/><converted_to encoding=\"\" length=\"9\"/>",
       "<r>\xD6\xD0</r>"},
      // 81 40 is GBK and no UTF-8 (the decoder only tests the top bit of a continuation byte).
      {"whitespace, ANSI", " <r>\x81\x40</r>",
       "<read encoding=\"\" length=\"10\"/><utf8_detection/>", " <r>\x81\x40</r>"},
      {"whitespace, UTF-8", " <r>\xE4\xB8\xAD</r>",
       "<read encoding=\"UTF-8\" length=\"11\"/><converted_to encoding=\"\" length=\"10\"/>"
       "<utf8_detection/>",
       " <r>\xD6\xD0</r>"},
      {"utf-16le with mark", std::string("\xFF\xFE<\0r\0/\0>\0", 10),
       "<bom/><read encoding=\"UTF-16LE\" length=\"4\"/><converted_to encoding=\"\" length=\"4\"/>",
       "<r/>"},
      {"utf-16be with mark", std::string("\xFE\xFF\0<\0r\0/\0>", 10),
       "<bom/><read encoding=\"UTF-16BE\" length=\"4\"/><endian_swap/><converted_to encoding=\"\" "
       "length=\"4\"/>",
       "<r/>"},
      {"nul bytes", std::string("<r>\0\0</r>", 9),
       "<read encoding=\"UTF-8\" length=\"9\"/><nulls_removed count=\"2\"/>"
       "<converted_to encoding=\"\" length=\"7\"/>",
       "<r></r>"},
      {"only a mark", "\xEF\xBB\xBF", "<bom/><read encoding=\"UTF-8\" length=\"0\"/>", ""},
      {"empty", "", "<read encoding=\"\" length=\"0\"/>", ""},
      {"lossy", "<?xml version='1.0' encoding='windows-1252'?><r>\xE4</r>", nullptr, nullptr},
      {"html meta", "<html><head><meta http-equiv=\"Content-Type\" "
                    "content=\"text/html; charset=gb2312\"></head></html>",
       "<read encoding=\"gb2312\" length=\"94\"/>"
       "<unended_start_tag tagname=\"meta\" offset=\"12\" offset2=\"81\"/>",
       nullptr},
      {"declared UTF-16 without mark", "<?xml version='1.0' encoding='UTF-16'?><r/>", nullptr,
       nullptr},
      {"declared UTF-32 without mark", "<?xml version='1.0' encoding='UTF-32'?><r/>", nullptr,
       nullptr},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.bytes);
    // A new document for each case keeps the flags and log of one file from reaching the next.
    CXmlDoc d;
    d.LoadFromFile("clientconfig\\default.xml");
    if (c.log != nullptr) {
      EXPECT_EQ(c.log, d.resultLog());
    }
    if (c.text != nullptr) {
      EXPECT_EQ(c.text, d.text());
    }
  }
}

TEST_F(TextFileTest, LossIsRecordedAndTheTextStillLoads) {
  Write("<?xml version='1.0' encoding='windows-1252'?><r>\xE4\xBF</r>");
  CXmlDoc d;
  EXPECT_TRUE(d.LoadFromFile("clientconfig\\default.xml"));
  EXPECT_NE(std::string::npos, d.resultLog().find("<converted_to"));
  EXPECT_NE(std::string::npos, d.text().find("<r>"));
}

TEST_F(TextFileTest, MarkKindStaysInTheDocumentFlagsButIsNoRequest) {
  Write(std::string("\xFE\xFF\0<\0r\0/\0>", 10));
  // The same document loads both files, so the last check fails if LoadFromFile carries the first
  // file's mark into the second load.
  CXmlDoc d;
  EXPECT_TRUE(d.LoadFromFile("clientconfig\\default.xml"));
  EXPECT_NE(0u, d.flags() & kDocBomUtf16Be);
  Write("<r/>");
  EXPECT_TRUE(d.LoadFromFile("clientconfig\\default.xml"));
  EXPECT_EQ("<r/>", d.text());
  EXPECT_EQ(0u, d.flags() & kDocBomUtf16Be);
}

TEST_F(TextFileTest, RequestedEncodingAppliesToByteFilesOnly) {
  Write(" <r>\xE4</r>");  // no mark, no declaration: the request decides
  std::string text, results, encoding = "windows-1252";
  EXPECT_TRUE(ReadTextFile("clientconfig\\default.xml", text, &results, nullptr, &encoding));
  EXPECT_EQ(" <r>?</r>", text);  // a-umlaut has no place in code page 936
  EXPECT_NE(std::string::npos, results.find("<conversion_loss/>"));
  Write(std::string("\xFF\xFE<\0r\0/\0>\0", 10));
  encoding = "windows-1252";
  EXPECT_TRUE(ReadTextFile("clientconfig\\default.xml", text, nullptr, nullptr, &encoding));
  EXPECT_EQ("UTF-16LE", encoding);  // a UTF-16 file reports its own encoding back
  EXPECT_EQ("<r/>", text);
}

TEST(DeclaredEncodingTest, DeclarationsAndMetaElements) {
  struct Case {
    const char* text;
    const char* encoding;
  };
  // With two meta elements, refresh is passed over and the search goes on to Content-Type. A space
  // before the declaration moves it off offset 0, and a meta element after the end of head comes
  // too late.
  const Case cases[] = {
      {"<?xml version=\"1.0\" encoding=\"GB2312\"?>", "GB2312"},
      {"<?XML encoding='utf-8'?>", "utf-8"},
      {"<?xml version=\"1.0\"?><r/>", ""},
      {" <?xml encoding='x'?>", ""},
      {"<r encoding='x'/>", ""},
      {"<html><meta http-equiv='content-type' content='text/html; charset = big5'>", "big5"},
      {"<html><meta http-equiv='refresh' content='5'><meta http-equiv='Content-Type' "
       "content='text/html;charset=gbk'>",
       "gbk"},
      {"<html><meta http-equiv='Content-Type' content=''>", ""},
      {"<html><head></head><meta http-equiv='Content-Type' content='charset=x'>", ""},
      {"<html><meta http-equiv='Content-Type' content='text/html'>", ""},
      {"<?xml encoding='a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.encoding, CXmlTextFile::DetectDeclaredEncoding(c.text));
  }
}

}  // namespace
}  // namespace xml
