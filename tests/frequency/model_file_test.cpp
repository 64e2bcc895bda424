// frequ.dat: bytes of the writer, and what the reader takes back.
#include "frequency/model_file.h"

#include <gtest/gtest.h>

#include <string>

#include "frequency_fixture.h"
#include "support/test_files.h"

namespace tavo {
namespace {

// Checks the text FormatModelFile produces, what ParseModelFile takes back or refuses, and the
// same pair working on a file. The text has one value per line, followed by a label: two header
// lines, then 14 lines per block (code, input count, five sources, coefficient count, six
// coefficients), then the frequencies. Line picks one line by its index from 0, without the CR LF;
// the index must belong to an existing line.
std::string Line(const std::string& text, int index) {
  size_t pos = 0;
  for (int i = 0; i < index; ++i) pos = text.find("\r\n", pos) + 2;
  return text.substr(pos, text.find("\r\n", pos) - pos);
}

TEST(ModelFileTest, FirstLinesOfTheInputBlockAndLabels) {
  auto m = MakeModel({MakeBlock(CodeBandPass, {2, 1, 0.5}, {1, -1})});
  m->StartFrequency = 0.01;
  m->EndFrequency = 6.283185307179586;
  const std::string t = FormatModelFile(*m, AnalysisMode::Locus);
  // The literal is split because a hex escape takes in every hex digit after it, and the c of the
  // next letters is one.
  EXPECT_EQ(Line(t, 0), "2    Anzahl der Bl\x94" "cke incl. Eingang und Summationsstellen");
  EXPECT_EQ(Line(t, 1), "2    Nummer des Ausgangsblocks");
  EXPECT_EQ(Line(t, 2), "101    Block Nr. 1    Eingangsblock");
  EXPECT_EQ(Line(t, 3), "1                          Anzahl der belegten Eing\x84nge");
  EXPECT_EQ(Line(t, 4), "1                          Nr. des Quellblocks");
  // Unused source places are written as 0, which keeps the number of lines per block fixed.
  EXPECT_EQ(Line(t, 5), "0                          Nr. des Quellblocks");
  EXPECT_EQ(Line(t, 9), " 0.00000000000000E+0000    Anzahl der Koeffizienten");
  EXPECT_EQ(Line(t, 15), " 0.00000000000000E+0000    Koeffizient Nr. 6");
  EXPECT_EQ(Line(t, 16), "66    Block Nr. 2    Bandpa\xDF");
  EXPECT_EQ(Line(t, 19), "-1                          Nr. des Quellblocks");
  EXPECT_EQ(Line(t, 23), " 3.00000000000000E+0000    Anzahl der Koeffizienten");
  EXPECT_EQ(Line(t, 30), " 1.00000000000000E-0002    Anfangskreisfrequenz");
  EXPECT_EQ(Line(t, 31), " 6.28318530717959E+0000    Endkreisfrequenz");
  // 16 letters and CR LF make 18. In Locus mode no sigma lines follow.
  EXPECT_EQ(t.size(), t.find("Endkreisfrequenz\r\n") + 18);  // nothing after the end frequency
}

TEST(ModelFileTest, RoundTripThroughTheFifteenDigitForm) {
  for (AnalysisMode mode : {AnalysisMode::Locus, AnalysisMode::Surface}) {
    auto m = MakeModel({MakeBlock(CodePID, {1.0 / 3, 2e-7, -5e12}, {1, -3}), MakeBlock(CodeP, {0.1}, {2})});
    // The reader accepts a negative start frequency in both modes; checking the range is not its
    // job.
    m->StartFrequency = -1.5;
    m->EndFrequency = 4;
    m->SigmaLeft = -4;
    m->SigmaRight = 0.25;
    const std::string t = FormatModelFile(*m, mode);
    FrequencyModel back;
    ASSERT_TRUE(ParseModelFile(t, mode, back));
    EXPECT_EQ(back.BlockCount, 3);
    EXPECT_EQ(back.Blocks[2].Sources[2], -3);
    // 1.0 / 3 itself does not survive, since its later digits are cut off in the text.
    EXPECT_EQ(back.Blocks[2].Coefficients[1], 0.333333333333333);  // 15 significant digits
    EXPECT_EQ(back.Blocks[2].Coefficients[3], -5e12);
    // A decimal of 15 significant digits survives the way through a double, so writing again gives
    // the same text.
    EXPECT_EQ(FormatModelFile(back, mode), t);
    if (mode == AnalysisMode::Surface) {
      EXPECT_EQ(back.SigmaLeft, -4);
      EXPECT_EQ(back.SigmaRight, 0.25);
    }
  }
}

TEST(ModelFileTest, DamagedFilesAreRefused) {
  auto m = MakeModel({MakeBlock(CodeP, {1}, {1})});
  const std::string good = FormatModelFile(*m, AnalysisMode::Locus);
  struct Case {
    const char* name;
    std::string text;
  };
  // The count 2 is the first character of the good text, so substr(1) drops exactly that. Six
  // inputs would be one more than the five source lines.
  const Case cases[] = {
      {"empty", ""},
      {"cut", good.substr(0, good.size() / 2)},
      {"block count 61", "61" + good.substr(1)},
      {"block count 0", "0" + good.substr(1)},
      {"not a number", "x" + good},
      {"six inputs", std::string(good).replace(good.find("1                          Anzahl"), 1, "6")},
      {"surface without sigma", good},
  };
  for (const Case& c : cases) {
    FrequencyModel back;
    // The mode hangs on the case's name, so renaming that case changes what it tests.
    const AnalysisMode mode = std::string(c.name) == "surface without sigma" ? AnalysisMode::Surface : AnalysisMode::Locus;
    EXPECT_FALSE(ParseModelFile(c.text, mode, back)) << c.name;
  }
  FrequencyModel back;
  // The undamaged text must pass, or the refusals above would prove nothing.
  EXPECT_TRUE(ParseModelFile(good, AnalysisMode::Locus, back));
}

TEST(ModelFileTest, WriteAndReadTheFile) {
  TestFolder folder("tavo_frequ_dat");
  const std::string path = (folder.path / "frequ.dat").string();
  auto m = MakeModel({MakeBlock(CodePT1, {2, 1}, {1})});
  std::string error;
  ASSERT_TRUE(WriteModelFile(path, *m, AnalysisMode::Locus, error)) << error;
  // Comparing bytes also shows that the line ends reach the disk unchanged.
  EXPECT_EQ(ReadFileBytes(path), FormatModelFile(*m, AnalysisMode::Locus));
  FrequencyModel back;
  ASSERT_TRUE(ReadModel(path, AnalysisMode::Locus, back));
  EXPECT_EQ(back.Blocks[2].Code, CodePT1);
  EXPECT_FALSE(ReadModel((folder.path / "missing.dat").string(), AnalysisMode::Locus, back));
  // The folder "no" does not exist, and the writer fails instead of creating it.
  EXPECT_FALSE(WriteModelFile((folder.path / "no" / "frequ.dat").string(), *m, AnalysisMode::Locus, error));
}

}  // namespace
}  // namespace tavo
