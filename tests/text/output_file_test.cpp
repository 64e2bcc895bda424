/*
 * Checks how output gets to disk and how input is limited in size, using real files, pipes and
 * links in temporary folders. An OutputFile goes through open(), then append() or stream(), then
 * commit(), and the target name gets the new bytes only when commit() succeeds. After a failed or
 * abandoned output the tests count the folder's entries, so a leftover helper file is noticed
 * whatever its name. The last test covers the conversion between UTF-8 and Windows-1252.
 */
#include "text/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/test_files.h"
#include "text/cp1252_text.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

size_t EntryCount(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(OutputFile, FailedWriteKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  TestFolder folder("tavo_output_file");
  const fs::path target = folder.path / "out.csv";
  WriteFileBytes(target, "old");
  struct Case {
    const char* what;
    size_t size;
    bool viaStream;
  };
  // All sizes exceed the 65536 bytes allowed below. The stream rows write blocks of ten: 1048576 /
  // 10 gives 104857 blocks, and 70000 gives 7000, which passes the limit by only 4464 bytes, so
  // that the failure can come as late as the final flush.
  const Case cases[] = {{"one large append", 1 << 20, false},
                        {"many small appends through the stream", 1 << 20, true},
                        {"the last buffer at commit", 70000, true}};
  for (const Case& c : cases) {
    OutputFile out;
    ASSERT_TRUE(out.open(target.string())) << out.error();
    {
      FileSizeLimit limit(65536);
      if (c.viaStream) {
        for (size_t k = 0; k < c.size / 10; ++k) out.stream() << "0123456789";
      } else {
        out.append(std::string(c.size, 'x'));
      }
      // commit() has to report a write that failed earlier, since append() and the stream are not
      // checked here. It runs inside the block so that the limit object still exists during its
      // own writes.
      EXPECT_FALSE(out.commit()) << c.what;
    }
    EXPECT_NE(out.error().find("kann nicht geschrieben werden"), std::string::npos) << out.error();
    EXPECT_NE(out.error().find("bleibt unver\xC3\xA4ndert"), std::string::npos) << out.error();
    EXPECT_EQ(ReadFileBytes(target), "old") << c.what;
    // out is still alive here, so the helper file must be gone once commit() has failed, not only
    // after the destructor.
    EXPECT_EQ(EntryCount(folder.path), 1u) << c.what << ": the temporary file is removed";
  }
}

TEST(OutputFile, TargetsThatAreNoRegularFileAreRefusedAndLinksFollowed) {
  TestFolder folder("tavo_output_file");
  const fs::path dir = folder.path;
  fs::create_directory(dir / "folder");
  // A plain open for writing blocks on a pipe that has no reader, so a hang in this test means
  // that the kind of the target was checked too late.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "pipe", dir / "to_pipe");
  WriteFileBytes(dir / "real", "old");
  fs::create_symlink("real", dir / "to_real");
  fs::create_symlink(dir / "loop_b", dir / "loop_a");
  fs::create_symlink(dir / "loop_a", dir / "loop_b");
  struct Case {
    const char* name;
    bool written;
    const char* message;
  };
  const Case cases[] = {
      {"folder", false, " ist ein Verzeichnis"},
      {"pipe", false, " ist keine gew\xC3\xB6hnliche Datei"},
      {"to_pipe", false, " ist keine gew\xC3\xB6hnliche Datei"},
      {"loop_a", false, "zu viele symbolische Verweise"},
      {"to_real", true, ""},
      {"missing/x", false, "kann keine Datei angelegt werden"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(WriteWholeFile((dir / c.name).string(), "new", error), c.written) << c.name;
    if (!c.written) {
      EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_TRUE(fs::is_symlink(dir / "to_real")) << "the link stays a link";
  EXPECT_EQ(ReadFileBytes(dir / "real"), "new");
  // The seven are folder, pipe, to_pipe, real, to_real, loop_a and loop_b; the row missing/x must
  // not have created its parent folder.
  EXPECT_EQ(EntryCount(dir), 7u) << "no temporary file is left";
}

TEST(OutputFile, ReadsBackItsOwnBytesAfterAnotherWriterReplacedTheName) {
  TestFolder folder("tavo_output_file");
  const std::string target = (folder.path / "frequ.dat").string();
  OutputFile mine;
  ASSERT_TRUE(mine.open(target, FileUse::Scratch));
  mine.append("mine");
  // Nothing under the name before the commit.
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(mine.commit()) << mine.error();
  std::string error;
  // The second writer puts a new file under the name instead of overwriting the bytes in place,
  // which is why the handle of the first still gives "mine".
  ASSERT_TRUE(WriteWholeFile(target, "theirs", error)) << error;
  std::string back, reason;
  ASSERT_TRUE(ReadHandleWhole(mine.handle(), 100, back, reason)) << reason;
  EXPECT_EQ(back, "mine");
  EXPECT_EQ(ReadFileBytes(target), "theirs");
  EXPECT_FALSE(ReadHandleWhole(mine.handle(), 3, back, reason)) << "larger than the format allows";
}

TEST(OutputFile, AnOutputNeverCommittedLeavesNothing) {
  TestFolder folder("tavo_output_file");
  {
    OutputFile out;
    ASSERT_TRUE(out.open((folder.path / "a.scr").string()));
    out.append("half");
  }
  EXPECT_EQ(EntryCount(folder.path), 0u);
}

TEST(RegularFileReader, RefusesPipesFoldersAndOversizeFilesWithoutWaiting) {
  TestFolder folder("tavo_regular_reader");
  const fs::path dir = folder.path;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(dir / "pipe", dir / "to_pipe");
  WriteFileBytes(dir / "big", std::string(101, 'x'));
  WriteFileBytes(dir / "fits", std::string(100, 'x'));
  struct Case {
    const char* name;
    bool read;
    const char* reason;
  };
  const Case cases[] = {{"pipe", false, "keine gew\xC3\xB6hnliche Datei"},
                        {"to_pipe", false, "keine gew\xC3\xB6hnliche Datei"},
                        {"big", false, "gr\xC3\xB6\xC3\x9F" "er als 100 Byte"},
                        {"fits", true, ""},
                        {"missing", false, ""}};
  for (const Case& c : cases) {
    std::string bytes, reason;
    EXPECT_EQ(ReadRegularFile((dir / c.name).string(), 100, bytes, reason), c.read) << c.name;
    if (!c.read) {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
    // The limit of 100 is inclusive, and a refused read hands back no partial bytes.
    EXPECT_EQ(bytes.size(), c.read ? 100u : 0u) << c.name;
  }
}

TEST(Utf8ToCp1252, TakesWhatWindows1252HoldsAndMarksTheRest) {
  struct Case {
    std::string utf8, cp1252;
  };
  // A character outside the code page or a broken sequence gives one question mark, not one for
  // each byte: the four bytes before "!" become a single "?".
  const Case cases[] = {{"gew\xC3\xB6hnlich", "gew\xF6hnlich"},
                        {"\xE2\x82\xAC 5", "\x80 5"},
                        {"\xE2\x88\x9E", "?"},            // infinity sign: not in the code page
                        {"\xF0\x9F\x98\x80!", "?!"},      // beyond the basic plane
                        {"a\xC3", "a?"},                  // cut off in a sequence
                        {"\xB6x", "?x"}};                 // a lone continuation byte
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
    // A question mark has lost the original character, so only the other rows can be converted
    // back.
    if (c.cp1252.find('?') == std::string::npos) {
      EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    }
  }
}

}  // namespace
}  // namespace tavo
