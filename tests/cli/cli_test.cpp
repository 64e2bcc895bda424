// Runs the built tavo-cli as a user would and checks its output, its files and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

using tavo::ProgramRun;
using tavo::RunProgram;
using tavo::TestFolder;
using tavo::ReadFileBytes;
using tavo::WriteFileBytes;
using CliRun = ProgramRun;

// Starts the built command-line program with a list of words and judges it from outside: by exit
// status, by the text on both output streams and by the files it leaves. A test usually writes its
// input into its own folder or takes a fixture, runs one or more commands and compares the
// results. The expected statuses follow one scheme: 0 for success, 1 when the diagram was read
// with problems, 2 when the command line, the input or the output cannot be used.
class Cli : public ::testing::Test {
 protected:
  CliRun run(const std::vector<std::string>& words) {
    return RunProgram(std::string(TAVO_BINARY_DIR) + "/tavo-cli", words, folder.path);
  }

  TestFolder folder{"tavo_cli"};
  // A short name that refers into folder, so folder has to stay declared before it: members are
  // built in the order of declaration.
  const fs::path& dir = folder.path;
};

std::string Fixture(const char* name) { return std::string(TAVO_FIXTURES) + "/" + name; }

TEST_F(Cli, CheckListsEveryObjectOfACleanFile) {
  CliRun r = run({"check", Fixture("full.dwk")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Counts the lines that begin with the prefix: rfind with position 0 can match at the line's
  // start and nowhere else. The comparison adds 1 or 0.
  auto count = [&](const std::string& prefix) {
    int n = 0;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) n += line.rfind(prefix, 0) == 0;
    return n;
  };
  EXPECT_EQ(count("block "), 18);
  EXPECT_EQ(count("source "), 10);
  EXPECT_EQ(count("connection "), 9);
  EXPECT_NE(r.out.find("block 9 9: band-pass (104) 1 1 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("label \"Totzeit \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\""), std::string::npos);  // as UTF-8
  EXPECT_NE(r.out.find("connection 9: 1 1 -> 3 3, sign +, 8 corners\n"), std::string::npos);
}

TEST_F(Cli, CheckReportsProblemsWithLineNumbers) {
  fs::path bad = dir / "bad.dwk";
  WriteFileBytes(bad, "G: PT1          1 1   1 1 1 0 0\r\nG: PT1          21 1   1 1 1 0 0\r\nSignal          1 1 77 1\r\n");
  CliRun r = run({"check", bad.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("block 1 1: PT1 lag"), std::string::npos);
  // The string is split after \x9F because a hex escape takes in every hex digit that follows, and
  // the e of the next word is one. The other split strings here have the same reason.
  EXPECT_NE(r.err.find(bad.string() + ":2: Spalte 21, Zeile 1 liegt au\xC3\x9F" "erhalb des Rasters\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(bad.string() + ":3: unbekannte Signalart 77\n"), std::string::npos) << r.err;
  // The program's own German message, as UTF-8.
  EXPECT_NE(r.err.find("Fehler in Zeile 2: 2 Zeilen \xC3\xBC" "bersprungen!"), std::string::npos) << r.err;

  // A word where a number belongs ends the reading, unlike the skipped lines above. What was read
  // before it, here the y factor, must still be shown.
  WriteFileBytes(bad, "Y_Faktor        2\r\nZeiten          1 zwei 3\r\n");
  r = run({"check", bad.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(":2: keine Zahl, Lesen abgebrochen"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("y factor 2\n"), std::string::npos) << r.out;
}

TEST_F(Cli, ResaveWritesTheProgramsBytes) {
  fs::path out = dir / "copy.dwk";
  CliRun r = run({"resave", Fixture("full.dwk"), out.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The fixture is already in the layout the program writes, so reading and writing it again must
  // give the same bytes.
  EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(Fixture("full.dwk")));

  // A hand-written file comes out in the canonical layout, with what could not be read left out.
  fs::path hand = dir / "hand.dwk";
  // Bare line feeds and short numbers test the reader's tolerance, and column 0 in the second line
  // is outside the grid. That bad line is why --force is needed and why the status is 1 although
  // the file is written.
  WriteFileBytes(hand, "G: PT1          2 3 1 1.5 2 0 0\nG: PT1          0 3 1 1 1 0 0\n");
  r = run({"resave", "--force", hand.string(), out.string()});
  EXPECT_EQ(r.status, 1);
  std::string written = ReadFileBytes(out);
  // The first block comes back with CR LF line ends and full-width numbers: 1.5 turns into
  // 1.50000000000000E+0000.
  EXPECT_NE(written.find("\r\nG: PT1          2 3   1  1.50000000000000E+0000  2.00000000000000E+0000  "
                         "0.00000000000000E+0000 0            \r\n"),
            std::string::npos);
  EXPECT_EQ(written.find("G: PT1          0"), std::string::npos);
}

// Writing what was read of a damaged file would drop the rest, over IN itself when OUT is IN.
TEST_F(Cli, ResaveOfAFileWithProblemsWritesNothingWithoutForce) {
  const std::string damaged = ReadFileBytes(Fixture("full.dwk")) + "G: PT1          1 1   1 x 1 0 0\r\n";
  // The three texts fail in different ways: reading stops early, one line is skipped, or a field
  // at the end of a block line is unreadable. In the first, nearly the whole diagram follows the
  // bad token and would be lost on writing.
  struct Case {
    const char* what;
    std::string text;
  } const cases[] = {
      {"a token that is not a number", "G: PT1          3 3   1 1 1 0 0\r\nZeiten          1 zwei 3\r\n" + damaged},
      {"a skipped line", "G: PT1          21 1   1 1 1 0 0\r\n" + ReadFileBytes(Fixture("full.dwk"))},
      {"a plot style that is no number", "G: PT1          3 3   1 1 1 0 0 abc   1   1\r\n"},
  };
  for (const Case& c : cases) {
    const fs::path in = dir / "in.dwk", other = dir / "other.dwk";
    WriteFileBytes(in, c.text);
    // Input and output are the same file, the case where a wrong write destroys the only copy. The
    // bytes must not change, and the run with another output name must not even create that file.
    CliRun r = run({"resave", in.string(), in.string()});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(ReadFileBytes(in), c.text) << c.what;
    EXPECT_NE(r.err.find(in.string() + ":"), std::string::npos) << r.err;  // the problems are listed
    EXPECT_NE(r.err.find("nicht geschrieben"), std::string::npos) << r.err;
    r = run({"resave", in.string(), other.string()});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_FALSE(fs::exists(other)) << c.what;

    // With --force the file is rewritten over itself. The status still reports the problems of the
    // input, while a later check finds none, because only what could be read was written.
    r = run({"resave", "--force", in.string(), in.string()});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(ReadFileBytes(in), c.text) << c.what;
    EXPECT_EQ(run({"check", in.string()}).status, 0) << c.what << ": what --force wrote reads clean";
  }
}

TEST_F(Cli, ResaveFollowsALinkAndRefusesAPipe) {
  const fs::path real = dir / "real.dwk", link = dir / "link.dwk", fifo = dir / "pipe.dwk";
  WriteFileBytes(real, "old");
  // The new bytes must arrive in the file the link points to. Replacing the path by a new file
  // would turn the link into a plain file and leave the old content in the real one.
  fs::create_symlink(real, link);
  CliRun r = run({"resave", Fixture("full.dwk"), link.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), ReadFileBytes(Fixture("full.dwk")));

  // Without the pipe the remaining checks would mean nothing, hence ASSERT. Afterwards it must
  // still be a pipe, neither removed nor replaced by a regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  r = run({"resave", Fixture("full.dwk"), fifo.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "tavo-cli: " + fifo.string() + " ist keine gew\xC3\xB6hnliche Datei\n");
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A pipe would block the reader for good, and a huge file would fill the memory.
TEST_F(Cli, InputThatIsNoDiagramFileIsRefusedWithTheReason) {
  const fs::path fifo = dir / "pipe.dwk", huge = dir / "huge.dwk";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFileBytes(huge, "");
  // 17u << 20 is 17 * 1048576 = 17825792 bytes, just above the limit of 16 MB named in the
  // message.
  fs::resize_file(huge, 17u << 20);  // sparse: costs no disk
  struct Case {
    fs::path file;
    std::string reason;
  } const cases[] = {
      {fifo, "keine gew\xC3\xB6hnliche Datei"},
      {huge, "gr\xC3\xB6\xC3\x9F" "er als 16 MB"},
      {dir / "missing.dwk", std::strerror(ENOENT)},  // in the user's language
      {dir, std::strerror(EISDIR)},
  };
  for (const Case& c : cases) {
    // Both commands have to give the same message for the same file. Comparing the whole error
    // text also rules out further lines.
    for (const char* command : {"check", "simulate"}) {
      CliRun r = run({command, c.file.string()});
      EXPECT_EQ(r.status, 2) << command << " " << c.file;
      EXPECT_EQ(r.err, "tavo-cli: Die Datei " + c.file.filename().string() +
                           " kann nicht ge\xC3\xB6" "ffnet werden! (" + c.file.string() + ": " + c.reason + ")\n")
          << command;
    }
  }
}

// Output lost on a full disk or a closed stream is a failure, reported once.
TEST_F(Cli, OutputThatCannotBeWrittenExitsTwo) {
  // The list mixes short and long output. A short text may sit in a buffer until the program ends
  // and fail only there, a long one fails while the run is still going; both must end in the same
  // message.
  const std::vector<std::string> commands[] = {
      {"check", Fixture("full.dwk")},
      {"--help"},
      {"resave", "--help"},
      {"simulate", TAVO_SOURCE_DIR "/examples/pt1_sprungantwort.dwk"},
      {"simulate", TAVO_SOURCE_DIR "/examples/pt1_sprungantwort.dwk", "--end", "2000"},  // fails mid-run
  };
  // Writing to /dev/full fails with ENOSPC, and writing to a closed descriptor with EBADF, so each
  // target has its own reason text.
  struct Target {
    tavo::OutputTarget target;
    std::string reason;
  } const targets[] = {
      {{false, "/dev/full"}, std::strerror(ENOSPC)},
      {{true, ""}, std::strerror(EBADF)},
  };
  for (const auto& words : commands) {
    for (const Target& t : targets) {
      CliRun r = tavo::RunProgramWith(std::string(TAVO_BINARY_DIR) + "/tavo-cli", words, dir, t.target);
      EXPECT_EQ(r.status, 2) << words[0] << " " << t.reason;
      EXPECT_EQ(r.err, "tavo-cli: Die Ausgabe kann nicht geschrieben werden: " + t.reason + "\n") << words[0];
    }
  }
}

TEST_F(Cli, UsageErrorsAndUnreadableFilesExitTwo) {
  fs::path missing = dir / "missing.dwk";
  struct Case {
    std::vector<std::string> words;
    int status;
  };
  // Covers missing and surplus words, an unknown command, unreadable input and output paths that
  // cannot be written. Only the status and a non-empty message are checked, as the wording differs
  // from case to case.
  const Case cases[] = {
      {{}, 2},
      {{"check"}, 2},
      {{"check", "a", "b"}, 2},
      {{"resave", Fixture("full.dwk")}, 2},
      {{"frobnicate"}, 2},
      {{"check", missing.string()}, 2},
      {{"check", dir.string()}, 2},
      {{"resave", missing.string(), (dir / "o.dwk").string()}, 2},
      {{"resave", Fixture("full.dwk"), (dir / "no" / "such" / "o.dwk").string()}, 2},
      {{"resave", Fixture("full.dwk"), dir.string()}, 2},
  };
  for (const Case& c : cases) {
    CliRun r = run(c.words);
    std::string joined;
    for (const std::string& w : c.words) joined += w + " ";
    EXPECT_EQ(r.status, c.status) << joined;
    EXPECT_FALSE(r.err.empty()) << joined;
  }
  // A resave that fails must leave nothing behind: no empty output file when the input is missing,
  // and no folders created for a path that does not exist.
  EXPECT_FALSE(fs::exists(dir / "o.dwk"));
  EXPECT_FALSE(fs::exists(dir / "no"));
}

// Each command's help goes to stdout and names every option the command takes; each option it names
// is taken (the run goes on to the missing file).
TEST_F(Cli, HelpGoesToStdoutAndNamesEveryOption) {
  {
    CliRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Aufruf: tavo-cli"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  const std::string missing = (dir / "missing.dwk").string(), out = (dir / "o.dwk").string();
  struct Command {
    std::vector<std::string> words, files;
    std::vector<std::vector<std::string>> options;
  };
  // words come first on the command line, then one option with its value, then files. A command
  // stands here twice when an option is tried only together with another, such as -j with
  // --summary or --margins. A new option of the program needs an entry here to be covered.
  const Command commands[] = {
      {{"check"}, {missing}, {{"--format", "json"}, {"-j", "2"}}},
      {{"resave"}, {missing, out}, {{"--force"}}},
      {{"simulate"},
       {missing},
       {{"--blocks", "all"}, {"--end", "1"}, {"--dt", "0.1"}, {"--every", "2"}, {"--external", "x.dta"},
        {"--summary"}, {"--format", "json"}}},
      {{"simulate", "--summary"},
       {missing},
       {{"--blocks", "1,1"}, {"--end", "1"}, {"--dt", "0.1"}, {"--external", "x.dta"}, {"--settle", "5"},
        {"--format", "json"}, {"-j", "2"}}},
      {{"freq"},
       {missing},
       {{"--in", "1,1"}, {"--out", "1,1"}, {"--from", "0.1"}, {"--to", "1"}, {"--points", "10"}, {"--unit", "rad"},
        {"--png", "p"}, {"--svg", "p"}, {"--handout"}, {"--title", "T"}, {"--script"}, {"--margins"},
        {"--format", "json"}}},
      {{"freq", "--margins"}, {missing}, {{"-j", "2"}}},
      {{"surface"},
       {missing},
       {{"--in", "1,1"}, {"--out", "1,1"}, {"--sigma", "-1,0"}, {"--freq", "0,1"}, {"--n", "5"},
        {"--pole-limit", "2"}, {"--unit", "rad"}, {"-o", "s.png"}, {"--svg", "s.svg"}, {"--handout"},
        {"--title", "T"}, {"--segments", "s.txt"}, {"--azimuth", "10"}, {"--elevation", "10"}}},
      {{"plot"},
       {missing},
       {{"-o", "p.png"}, {"--script", "P.SCR"}, {"--end", "1"}, {"--dt", "0.1"}, {"--blocks", "all"},
        {"--external", "x.dta"}, {"--svg", "p.svg"}, {"--handout"}, {"--title", "T"}}},
      {{"render"}, {missing, "-o", "r.svg"}, {{"-o", "r.png"}, {"--labels"}}},
  };
  // The option as a word of the help: after a blank or "[", before a blank, a comma, "]" or the
  // line's end.
  auto names = [](const std::string& help, const std::string& option) {
    // A plain search is not enough, since -o is also found inside --out. There the character
    // before the hit is a dash, so the hit is passed over and the search goes on one character
    // further. A line feed stands in for the neighbour at either end of the text.
    for (size_t at = help.find(option); at != std::string::npos; at = help.find(option, at + 1)) {
      const char before = at == 0 ? '\n' : help[at - 1];
      const char after = at + option.size() < help.size() ? help[at + option.size()] : '\n';
      if ((before == ' ' || before == '[' || before == '\n') &&
          (after == ' ' || after == ',' || after == ']' || after == '\n'))
        return true;
    }
    return false;
  };
  for (const Command& c : commands) {
    std::string name;
    for (const std::string& w : c.words) name += w + " ";
    std::vector<std::string> helpWords = c.words;
    helpWords.push_back("--help");
    const CliRun help = run(helpWords);
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_NE(help.out.find("Aufruf: tavo-cli"), std::string::npos) << name;
    EXPECT_EQ(help.err, "") << name;
    // Each option gets a run of its own, so a refusal can be traced to it by the name in the
    // failure message.
    for (const std::vector<std::string>& option : c.options) {
      EXPECT_TRUE(names(help.out, option[0])) << name << option[0];
      std::vector<std::string> words = c.words;
      words.insert(words.end(), option.begin(), option.end());
      words.insert(words.end(), c.files.begin(), c.files.end());
      const CliRun r = run(words);
      EXPECT_EQ(r.status, 2) << name << option[0];
      // Status 2 alone would also fit a refused option. Only the message about the missing file
      // shows that the option was accepted and the run got as far as opening the input.
      EXPECT_NE(r.err.find("missing.dwk kann nicht ge\xC3\xB6" "ffnet werden!"), std::string::npos)
          << name << option[0] << ": " << r.err;
    }
  }
  // One of the runs above was resave with --force on a missing input; even then no output file may
  // appear.
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
