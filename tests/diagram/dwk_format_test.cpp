/*
 * Checks the text form of a diagram in both directions: canonical files must come back byte for
 * byte, single lines must have an exact layout, and damaged input must be skipped, partly read or
 * stopped at, and counted. Tests build a file from 16-character keys and parse it into a freshly
 * reset diagram, or write a diagram and parse the result again. The read result collects skipped
 * and partly read lines, the first bad line and a stop, from which the user message is made. Line
 * order matters, since an object line belongs to the cell line read before it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"

namespace tavo {
namespace {

std::unique_ptr<Diagram> Fresh() {
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  return g;
}

// Binary mode keeps CR LF as it is on each platform, which a byte comparison needs. A file that
// cannot be opened gives an empty string, and the round-trip test asserts against that.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const std::string& name) { return std::string(TAVO_FIXTURES) + "/" + name; }

// A 16-character key followed by the fields.
std::string Key(const std::string& key, const std::string& fields) {
  std::string k = key;
  // Resizing pads a short key with blanks but would also cut one longer than 16 characters.
  k.resize(16, ' ');
  return k + fields + "\r\n";
}

// Takes a non-const diagram because saving can change it: the header name is cut in memory as
// well, as the HeaderName test shows.
std::string Written(Diagram& g) {
  std::string out;
  WriteDiagram(g, out);
  return out;
}

// The line of the written file that starts with prefix.
std::string LineStarting(const std::string& file, const std::string& prefix) {
  // Searching from the end finds the last such line, and the leading line feed keeps a match
  // inside a line out. The very first line of the file has no line feed before it and is therefore
  // not found.
  size_t at = file.rfind("\n" + prefix);
  if (at == std::string::npos) return "<none>";
  size_t end = file.find("\r\n", at + 1);
  return file.substr(at + 1, end - at - 1);
}

// ---------------------------------------------------------------------------------------------
// Byte-exact round trips of canonical files.

class CanonicalFixture : public ::testing::TestWithParam<const char*> {};

// A clean read alone could hide a field that was dropped; writing the diagram again and comparing
// bytes brings such a loss to light.
TEST_P(CanonicalFixture, ReadsCleanAndWritesTheSameBytes) {
  std::string path = Fixture(GetParam());
  std::string bytes = Slurp(path);
  ASSERT_FALSE(bytes.empty()) << path;
  auto g = Fresh();
  DwkReadResult result;
  ASSERT_TRUE(ReadDiagramFile(path, *g, result));
  EXPECT_TRUE(result.clean()) << (result.problems.empty() ? "" : result.problems[0].text);
  EXPECT_EQ(Written(*g), bytes);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CanonicalFixture,
                         ::testing::Values("full.dwk", "empty.dwk", "no_connections.dwk"));

// Reader and writer could share a mistake that the byte comparison misses, such as two swapped
// fields, so this looks at the values themselves. It also shows that the fixture covers awkward
// spots: negative numbers without a blank before them, a label of 30 characters and the eighth
// corner.
TEST(CanonicalFixture, FullFixtureHoldsWhatItIsMeantToTest) {
  auto g = Fresh();
  DwkReadResult result;
  ASSERT_TRUE(ReadDiagramFile(Fixture("full.dwk"), *g, result));
  int kinds = 0, sources = 0;
  for (const ElementCell& c : g->elements) kinds += c.kind != 0;
  for (const SignalCell& s : g->signals) sources += s.kind != 0;
  EXPECT_EQ(kinds, 18);
  EXPECT_EQ(sources, 10);
  EXPECT_EQ(g->ConnectionCount, 9);
  EXPECT_EQ(g->DiagramName, "Regelkreis");
  EXPECT_EQ(g->YFactor, -2.5);
  EXPECT_EQ(Element(*g, 1, 15).label, std::string(30, 'x'));
  EXPECT_EQ(Element(*g, 2, 1).label, "Totzeit \xE4\xF6\xFC\xDF");
  EXPECT_EQ(Element(*g, 9, 9).kind, KindBandPass);
  EXPECT_EQ(Element(*g, 1, 2).sumRight, 1);
  EXPECT_EQ(Element(*g, 1, 1).plotSelected, 1);
  EXPECT_EQ(Element(*g, 1, 1).plotColor, 12);
  EXPECT_EQ(Element(*g, 1, 2).plotSelected, 0);
  // Names in the channel tables keep the blanks that fill their 30-character field, unlike the
  // diagram name.
  EXPECT_EQ(g->DaChannelTable[2].name, "Ausgang Motor                 ");
  EXPECT_EQ(g->DaChannelTable[2].channel, 1);
  EXPECT_EQ(g->AdChannelTable[3].range, -10.24);  // written right after the channel number
  EXPECT_EQ(g->AdChannelTable[3].channel, 2);
  EXPECT_EQ(Signal(*g, 6, 6).param1, -1.0);  // negative number right after the kind
  EXPECT_EQ(g->StepAmplitudeTable[1], -2.0);
  EXPECT_EQ(Signal(*g, 1, 1).param2, -2.0);  // negative second real right after the first
  EXPECT_EQ(g->connections[9].corners[7].col, 9);
  EXPECT_EQ(g->connections[1].corners[0].col, 0);
  EXPECT_EQ(g->connections[2].sign, -1);
  EXPECT_EQ(g->connections[3].sign, 1);
}

// ---------------------------------------------------------------------------------------------
// Writer layout.

TEST(WriteReal, TwentyThreeCharactersRoundedToFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // A real takes 23 characters: a sign place, one digit, the point, 14 decimals, E, the exponent
  // sign and four exponent digits. -0.0 loses its sign, and -9.999999999999999 carries over into
  // the next exponent. The largest double would round to 1.79769313486232E+0308, which is above
  // the range of double and could not be read back.
  const Case cases[] = {
      {1.0, " 1.00000000000000E+0000"},
      {0.001, " 1.00000000000000E-0003"},
      {-1.0, "-1.00000000000000E+0000"},
      {0.0, " 0.00000000000000E+0000"},
      {-0.0, " 0.00000000000000E+0000"},
      {10.24, " 1.02400000000000E+0001"},
      {0.1 + 0.2, " 3.00000000000000E-0001"},
      {123456789012345678.0, " 1.23456789012346E+0017"},
      {-9.999999999999999, "-1.00000000000000E+0001"},
      {1e-300, " 1.00000000000000E-0300"},
      {1.797693134862314e308, " 1.79769313486231E+0308"},
      {-1.7976931348623157e308, "-1.79769313486231E+0308"},  // rounded down: it must read back
      {4.9406564584124654e-324, " 4.94065645841247E-0324"},
  };
  for (const Case& c : cases) {
    auto g = Fresh();
    g->YFactor = c.value;
    std::string file = Written(*g);
    EXPECT_EQ(LineStarting(file, "Y_Faktor"), std::string("Y_Faktor        ") + c.text) << c.value;
    // Read back, the text gives a value that is written the same way again.
    auto back = Fresh();
    DwkReadResult r;
    ParseDiagram(file, *back, r);
    EXPECT_TRUE(r.clean());
    // Values with more than 15 digits change once on saving; what must hold is that a second save
    // repeats the first text.
    EXPECT_EQ(Written(*back), file) << c.value;
  }
}

TEST(WriteDiagram, ElementAndSourceLinesAsDocumented) {
  auto g = Fresh();
  ElementCell& c = Element(*g, 2, 3);
  c.kind = KindPT1;
  c.param1 = 1;
  c.param2 = 1;
  c.label = "Temperatur";
  Signal(*g, 1, 1) = SignalCell{SignalRamp, 10, 1, 25};
  std::string file = Written(*g);
  // Without a plot choice twelve blanks stand where the three plot numbers would be, so the label
  // starts at the same column either way.
  EXPECT_EQ(LineStarting(file, "G: "),
            "G: PT1          2 3   1  1.00000000000000E+0000  1.00000000000000E+0000  0.00000000000000E+0000 0"
            "            Temperatur");
  // The blank before each real is its sign place and not a separator; on an element line a
  // separate blank comes first as well.
  EXPECT_EQ(LineStarting(file, "Signal"),
            "Signal          1 1 2 1.00000000000000E+0001 1.00000000000000E+0000 2.50000000000000E+0001");
  // No connections: neither the lines nor their comment.
  EXPECT_EQ(file.find("Verbindung"), std::string::npos);
  EXPECT_EQ(file.find("Startglied"), std::string::npos);
  EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1);
}

TEST(WriteDiagram, SourceRealsAreLeftOutFromTheEnd) {
  struct Case {
    double p2, p3;
    const char* tail;
  };
  // Only zeros at the end may be dropped. With a second real of 0 and a third of 25 the zero has
  // to be written, because the reader tells the two apart by position.
  const Case cases[] = {
      {0, 0, ""},
      {2, 0, " 2.00000000000000E+0000"},
      {0, 25, " 0.00000000000000E+0000 2.50000000000000E+0001"},  // ramp with maximum 0
      {-1, 3, "-1.00000000000000E+0000 3.00000000000000E+0000"},
  };
  for (const Case& c : cases) {
    auto g = Fresh();
    Signal(*g, 4, 5) = SignalCell{SignalRamp, 10, c.p2, c.p3};
    std::string file = Written(*g);
    EXPECT_EQ(LineStarting(file, "Signal"), std::string("Signal          4 5 2 1.00000000000000E+0001") + c.tail);
    auto back = Fresh();
    DwkReadResult r;
    ParseDiagram(file, *back, r);
    EXPECT_TRUE(r.clean());
    EXPECT_EQ(Signal(*back, 4, 5).param2, c.p2);
    EXPECT_EQ(Signal(*back, 4, 5).param3, c.p3);
  }
}

// An object line carries the table entry its cell refers to and must follow that cell's line
// directly, because it holds no number of its own: the D/A block with number 3 is followed by
// entry 3 of its table.
TEST(WriteDiagram, ObjectLinesFollowTheirCells) {
  auto g = Fresh();
  Element(*g, 1, 1).kind = KindDA;
  Element(*g, 1, 1).param1 = 3;
  g->DaChannelTable[3] = DaChannelRecord{"Ventil", 2, -5};
  Signal(*g, 1, 1) = SignalCell{SignalStep, 7, -0.5};
  g->StepAmplitudeTable[7] = -0.5;
  Signal(*g, 2, 1) = SignalCell{SignalAD, 16};
  g->AdChannelTable[16] = AdChannelRecord{"Drehzahl", 0, 15, 2.5};
  std::string file = Written(*g);
  EXPECT_NE(file.find("G: DA-Wandler   1 1   9  3.00000000000000E+0000  0.00000000000000E+0000  "
                      "0.00000000000000E+0000 0            \r\n"
                      "Objekt G9        Ventil                         2 -5.00000000000000E+0000\r\n"),
            std::string::npos);
  EXPECT_NE(file.find("Signal          1 1 1 7.00000000000000E+0000-5.00000000000000E-0001\r\n"
                      "Objekt S1       -5.00000000000000E-0001\r\n"),
            std::string::npos);
  EXPECT_NE(file.find("Signal          2 1 9 1.60000000000000E+0001\r\n"
                      "Objekt S9       Drehzahl                      0 15 2.50000000000000E+0000\r\n"),
            std::string::npos);
}

// The D/A table ends at 4 and the step table at 25, and A/D numbers start at 1, so 5, 26 and 0
// name no entry. The cell line still stores the number, and the file reads back without complaint.
TEST(WriteDiagram, NumbersOutsideTheirTableWriteNoObjectLine) {
  auto g = Fresh();
  Element(*g, 1, 1).kind = KindDA;
  Element(*g, 1, 1).param1 = 5;  // the editor hands out a fifth number without checking
  Signal(*g, 1, 1) = SignalCell{SignalStep, 26};
  Signal(*g, 1, 2) = SignalCell{SignalAD, 0};
  std::string file = Written(*g);
  EXPECT_EQ(file.find("Objekt"), std::string::npos);
  auto back = Fresh();
  DwkReadResult r;
  ParseDiagram(file, *back, r);
  EXPECT_TRUE(r.clean());
  EXPECT_EQ(Element(*back, 1, 1).param1, 5);
  EXPECT_EQ(Signal(*back, 1, 1).param1, 26);
}

TEST(WriteDiagram, ConnectionLineEndsWithABlank) {
  auto g = Fresh();
  g->ConnectionCount = 1;
  Connection& k = g->connections[1];
  k = Connection{1, 2, 3, 4, -1};
  k.corners[0] = CornerPoint{2, 2, 50, 100};
  std::string file = Written(*g);
  std::string zeros;
  // Eight corners of four numbers make 32; the one corner that is set takes four, which leaves 28
  // zeros. The 1 before that corner stands for the sign -1.
  for (int i = 0; i < 28; ++i) zeros += "0 ";
  EXPECT_EQ(LineStarting(file, "Verbindung"), "Verbindung      1 2 3 4 1 2 2 50 100 " + zeros);
  EXPECT_NE(file.find(" Spalte u. Zeile Startglied, S u. Z. Ziel, Vorzeichen (1 f\x81r -), Ecken\r\n"),
            std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Header name.

TEST(HeaderName, CutBeforeAnEarlyBlankAndPaddedToSixteen) {
  struct Case {
    const char* name;
    const char* field;      // as written between "Blockschaltbild " and " ***"
    const char* inMemory;   // DiagramName after writing
    const char* readBack;   // DiagramName after reading the file
  };
  // A name is cut at a blank among its first 15 characters; in the fourth row the blank is the
  // 16th and the name survives. Longer names are written in full, but the reader takes 16
  // characters, so 20 letters come back as 16.
  const Case cases[] = {
      {"MY TEST", "MY              ", "MY", "MY"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
      {" LEADING", "                ", "", ""},
      {"ABCDEFGHIJKLMNO PQ", "ABCDEFGHIJKLMNO PQ", "ABCDEFGHIJKLMNO PQ", "ABCDEFGHIJKLMNO "},
      {"NEU", "NEU             ", "NEU", "NEU"},
  };
  for (const Case& c : cases) {
    auto g = Fresh();
    g->DiagramName = c.name;
    std::string file = Written(*g);
    EXPECT_EQ(file.substr(0, file.find("\r\n")),
              std::string("************    Blockschaltbild ") + c.field + " ***************")
        << c.name;
    EXPECT_EQ(g->DiagramName, c.inMemory);
    auto back = Fresh();
    // A different start value makes the empty name of the third row a real result of the read.
    back->DiagramName = "OTHER";
    DwkReadResult r;
    ParseDiagram(file, *back, r);
    EXPECT_EQ(back->DiagramName, c.readBack) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// What a read resets and what it keeps.

TEST(ReadReset, MissingLinesKeepOrResetAsLoadingDoes) {
  // The settings get values unlike their defaults, so a kept one and a reset one can be told apart
  // after a file of just one element line. Times, diagram name and tables survive; scale,
  // frequency cells, grid and connections go back to their defaults.
  auto g = Fresh();
  g->EndTime = 99;
  g->IterationInterval = 0.5;
  g->SampleInterval = 2;
  g->TimeAxisRange = 100;
  g->YFactor = 7;
  g->FreqInputCell = {3, 3};
  g->FreqOutputCell = {4, 4};
  g->DiagramName = "KEPT";
  g->StepAmplitudeTable[3] = 42;
  g->AdChannelTable[1].name = "kept";
  Element(*g, 5, 5).kind = KindPI;
  Element(*g, 5, 5).marked = 1;
  Element(*g, 5, 5).BlockNo = 9;
  Element(*g, 5, 5).plotSelected = 1;
  Signal(*g, 5, 5).kind = SignalSine;
  g->ConnectionCount = 3;
  DwkReadResult r;
  ParseDiagram(Key("G: PT1", "1 1 1 1 1 0 0"), *g, r);
  EXPECT_TRUE(r.clean());
  EXPECT_EQ(g->EndTime, 99);  // no Z line: times kept
  EXPECT_EQ(g->IterationInterval, 0.5);
  EXPECT_EQ(g->SampleInterval, 2);
  EXPECT_EQ(g->TimeAxisRange, 100);
  EXPECT_EQ(g->YFactor, 1.3);  // no Y line: reset
  EXPECT_EQ(g->FreqInputCell.col, 0);  // no F line: none
  EXPECT_EQ(g->FreqOutputCell.row, 0);
  EXPECT_EQ(g->DiagramName, "KEPT");
  EXPECT_EQ(g->StepAmplitudeTable[3], 42);
  EXPECT_EQ(g->AdChannelTable[1].name, "kept");
  const ElementCell& old = Element(*g, 5, 5);
  EXPECT_EQ(old.kind, 0);
  EXPECT_EQ(old.marked, 0);
  EXPECT_EQ(old.BlockNo, 0);
  EXPECT_EQ(old.plotSelected, 0);
  EXPECT_EQ(old.plotColor, 15);
  EXPECT_EQ(Signal(*g, 5, 5).kind, 0);
  EXPECT_EQ(g->ConnectionCount, 0);
  EXPECT_EQ(Element(*g, 1, 1).kind, KindPT1);
}

TEST(ReadLines, SettingsLines) {
  auto g = Fresh();
  DwkReadResult r;
  // The three times come in the order end, iteration, sample, and text after the third is ignored
  // up to the line end.
  ParseDiagram(Key("Zeiten", " 4.0E+0001 2.0E-0003 5.0E-0001 rest ignored") + Key("T-Achsenbereich", "44") +
                   Key("Y_Faktor", "-2.5") + Key("F(jw) Ein-Aus", "       1       2      20      15"),
               *g, r);
  EXPECT_TRUE(r.clean());
  EXPECT_EQ(g->EndTime, 40);
  EXPECT_EQ(g->IterationInterval, 0.002);
  EXPECT_EQ(g->SampleInterval, 0.5);
  EXPECT_EQ(g->TimeAxisRange, 44);
  EXPECT_EQ(g->YFactor, -2.5);
  EXPECT_EQ(g->FreqInputCell.col, 1);
  EXPECT_EQ(g->FreqInputCell.row, 2);
  EXPECT_EQ(g->FreqOutputCell.col, 20);
  EXPECT_EQ(g->FreqOutputCell.row, 15);
}

TEST(ReadLines, ElementRestOfLine) {
  struct Case {
    const char* rest;  // after "G: PT1          3 4 1 1 2 3 1"
    uint8_t selected;
    int16_t style, thickness, color;
    const char* label;
  };
  // After the sum flag come twelve characters for line style, thickness and colour, four each, and
  // then a label of at most 30. Blank or absent, the twelve mean no plot and colour 15. In the
  // last row the label is cut after "li".
  const Case cases[] = {
      {"", 0, 0, 0, 15, ""},
      {"            ", 0, 0, 0, 15, ""},
      {"            Druck", 0, 0, 0, 15, "Druck"},
      {"   1   3  12", 1, 1, 3, 12, ""},
      {"   4   1   0Temperatur im Kessel 1 oben links!", 1, 4, 1, 0, "Temperatur im Kessel 1 oben li"},
  };
  for (const Case& c : cases) {
    auto g = Fresh();
    DwkReadResult r;
    ParseDiagram(Key("G: PT1", std::string("3 4 1 1 2 3 1") + c.rest), *g, r);
    EXPECT_TRUE(r.clean()) << c.rest;
    const ElementCell& e = Element(*g, 3, 4);
    EXPECT_EQ(e.kind, KindPT1);
    EXPECT_EQ(e.param3, 3);
    EXPECT_EQ(e.sumRight, 1);
    EXPECT_EQ(e.plotSelected, c.selected) << c.rest;
    EXPECT_EQ(e.plotLineStyle, c.style);
    EXPECT_EQ(e.plotThickness, c.thickness);
    EXPECT_EQ(e.plotColor, c.color);
    EXPECT_EQ(e.label, c.label);
  }
}

TEST(ReadLines, SumFlagIsAnyNonZero) {
  auto g = Fresh();
  DwkReadResult r;
  ParseDiagram(Key("G: PT1", "1 1 1 1 1 0 -7") + Key("G: PT1", "1 2 1 1 1 0 0"), *g, r);
  EXPECT_EQ(Element(*g, 1, 1).sumRight, 1);
  EXPECT_EQ(Element(*g, 1, 2).sumRight, 0);
}

TEST(ReadLines, SourceFieldsParseOnlyWhenWhole) {
  struct Case {
    const char* rest;  // after "Signal          1 1 2 1.00000000000000E+0001"
    double p2, p3;
  };
  // The second and third real sit in fixed fields of 23 characters. A field that is blank, too
  // short or no number gives 0 and is not counted as a problem, and the other field is still read:
  // the garbage row loses the second real and keeps 25.
  const Case cases[] = {
      {"", 0, 0},
      {" 1.00000000000000E+0000", 1, 0},
      {" 1.00000000000000E+0000 2.50000000000000E+0001", 1, 25},
      {"                        2.50000000000000E+0001", 0, 25},
      {"   0.5", 0, 0},  // shorter than a field
      {" garbage garbage garbag 2.50000000000000E+0001", 0, 25},
      {" 1.00000000000000E+0000 2.5", 1, 0},
  };
  for (const Case& c : cases) {
    auto g = Fresh();
    DwkReadResult r;
    ParseDiagram(Key("Signal", std::string("1 1 2 1.00000000000000E+0001") + c.rest), *g, r);
    EXPECT_TRUE(r.clean()) << c.rest;
    EXPECT_EQ(Signal(*g, 1, 1).kind, SignalRamp);
    EXPECT_EQ(Signal(*g, 1, 1).param1, 10);
    EXPECT_EQ(Signal(*g, 1, 1).param2, c.p2) << c.rest;
    EXPECT_EQ(Signal(*g, 1, 1).param3, c.p3) << c.rest;
  }
}

TEST(ReadLines, ObjectLinesUseTheCellReadLast) {
  auto g = Fresh();
  DwkReadResult r;
  // The fourth number of each cell line is the table number, here 2, 4 and 16, and the object line
  // after it fills that entry. The D/A name starts after one blank, the A/D name at once; both
  // fields are 30 characters wide.
  std::string file = Key("G: DA-Wandler", "1 1 9 2 0 0 0") +
                     Key("Objekt G9", " Stellglied mit langem Namen 12 3 -5.5") +
                     Key("Signal", "2 2 1 4") + Key("Objekt S1", "-0.25") +
                     Key("Signal", "3 3 9 16") + Key("Objekt S9", "A/D Name                      1 7-1.5");
  ParseDiagram(file, *g, r);
  EXPECT_TRUE(r.clean()) << (r.problems.empty() ? "" : r.problems[0].text);
  EXPECT_EQ(g->DaChannelTable[2].name, "Stellglied mit langem Namen 12");
  EXPECT_EQ(g->DaChannelTable[2].channel, 3);
  EXPECT_EQ(g->DaChannelTable[2].range, -5.5);
  EXPECT_EQ(g->StepAmplitudeTable[4], -0.25);
  EXPECT_EQ(g->AdChannelTable[16].name, "A/D Name                      ");
  EXPECT_EQ(g->AdChannelTable[16].mode, 1);
  EXPECT_EQ(g->AdChannelTable[16].channel, 7);
  EXPECT_EQ(g->AdChannelTable[16].range, -1.5);
}

TEST(ReadLines, ChannelNamesKeepTheirFieldThroughSaveAndLoad) {
  auto g = Fresh();
  Signal(*g, 1, 1) = SignalCell{SignalAD, 1};
  g->AdChannelTable[1].name = "  Temp \xE4u\xDF";
  Element(*g, 1, 1) = ElementCell{KindDA, 1};
  g->DaChannelTable[1].name = "x";
  std::string first = Written(*g);
  auto a = Fresh();
  DwkReadResult r;
  ParseDiagram(first, *a, r);
  // Ten characters, leading blanks included, are filled up with 20 blanks to the field width. From
  // then on saving changes nothing, which the second save checks.
  EXPECT_EQ(a->AdChannelTable[1].name, std::string("  Temp \xE4u\xDF") + std::string(20, ' '));
  EXPECT_EQ(a->DaChannelTable[1].name, "x" + std::string(29, ' '));
  std::string second = Written(*a);
  EXPECT_EQ(second, first);
  auto b = Fresh();
  ParseDiagram(second, *b, r);
  EXPECT_EQ(b->AdChannelTable[1].name, a->AdChannelTable[1].name);
}

TEST(ReadLines, AnUnknownObjectOrKeyLetsTheLineGoOnAsNewKeys) {
  auto g = Fresh();
  DwkReadResult r;
  // An unknown key uses up its 16 characters only, and the next 16 are tried as a key. In the
  // first line that passes over "Objekt XX" and then finds Y_Faktor on the same line.
  ParseDiagram(Key("Objekt XX", "Y_Faktor        3.5") + Key("xxxxxxxxxxxxxxxx", "T-Achsenbereich 12"), *g, r);
  EXPECT_TRUE(r.clean());
  EXPECT_EQ(g->YFactor, 3.5);
  EXPECT_EQ(g->TimeAxisRange, 12);
}

TEST(ReadLines, NumbersMayFollowLineEnds) {
  auto g = Fresh();
  DwkReadResult r;
  // Blank lines and a bare line feed count as space between numbers, so one Zeiten entry may
  // spread over several lines; the next key starts after the line of the last number.
  ParseDiagram("Zeiten          1\r\n\r\n  2\n3\r\nY_Faktor        4", *g, r);
  EXPECT_TRUE(r.clean());
  EXPECT_EQ(g->EndTime, 1);
  EXPECT_EQ(g->IterationInterval, 2);
  EXPECT_EQ(g->SampleInterval, 3);
  EXPECT_EQ(g->YFactor, 4);
}

// ---------------------------------------------------------------------------------------------
// Hostile input: the reader skips what names something outside the model and counts it.

struct HostileCase {
  const char* what;
  std::string file;
  int32_t skipped;
  int32_t firstBad;
  bool stopped;
  int32_t stopLine;
};
// The test list names a case by what it tries, never by its bytes (which hold addresses).
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

std::string Connection37(const std::string& first5, const std::string& corners = "") {
  std::string c = corners;
  int n = 0;
  // Numbers are counted by their blanks, so the corners text needs a blank after its last number
  // too. "3 16 50 50 " counts as four and gets 28 zeros, for 5 + 32 = 37 numbers in the line.
  for (char ch : corners) n += ch == ' ';
  for (int i = n; i < 32; ++i) c += "0 ";
  return Key("Verbindung", first5 + " " + c);
}

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, SkipsOrStopsAndReportsTheFirstLine) {
  const HostileCase& c = GetParam();
  // A good line before and after shows what is kept.
  std::string file = Key("T-Achsenbereich", "11") + c.file + Key("Y_Faktor", "2");
  auto g = Fresh();
  DwkReadResult r;
  ParseDiagram(file, *g, r);
  EXPECT_EQ(r.skippedLines, c.skipped) << c.what;
  EXPECT_EQ(r.firstBadLine, c.firstBad) << c.what;
  EXPECT_EQ(r.stopped, c.stopped) << c.what;
  EXPECT_EQ(r.stopLine, c.stopLine) << c.what;
  EXPECT_EQ(g->TimeAxisRange, 11) << c.what;
  // A skipped line lets the reader go on to the 2 in the last line; after a stop that line is not
  // reached and the reset value 1.3 stands.
  EXPECT_EQ(g->YFactor, c.stopped ? 1.3 : 2.0) << c.what;
  EXPECT_FALSE(r.problems.empty()) << c.what;
  EXPECT_FALSE(ReadProblemMessage(r).empty());
  // Nothing the reader refused reached the model.
  for (int i = 1; i <= g->ConnectionCount; ++i) {
    EXPECT_TRUE(ValidCell(g->connections[i].fromCol, g->connections[i].fromRow));
    EXPECT_TRUE(ValidCell(g->connections[i].toCol, g->connections[i].toRow));
  }
  // Entry 0 of the tables is outside the valid numbers, and a refused number must not end up there
  // either.
  EXPECT_EQ(g->StepAmplitudeTable[0], 0) << c.what;
  EXPECT_EQ(g->DaChannelTable[0].name, "(D/A-Wandler)") << c.what;
  EXPECT_EQ(g->AdChannelTable[0].name, "(A/D-Wandler)") << c.what;
}

std::string ManyConnections(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += Connection37("1 1 2 2 0");
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInput,
    ::testing::Values(
        HostileCase{"column 21", Key("G: PT1", "21 1 1 1 1 0 0"), 1, 2, false, 0},
        HostileCase{"row 0", Key("G: PT1", "1 0 1 1 1 0 0") + Key("G: PT1", "1 1 1 1 1 0 0"), 1, 2, false, 0},
        HostileCase{"kind 105", Key("G: ???", "1 1 105 1 1 0 0"), 1, 2, false, 0},
        HostileCase{"kind 0", Key("G: ???", "1 1 0 1 1 0 0"), 1, 2, false, 0},
        HostileCase{"source kind 7", Key("Signal", "1 1 7 1"), 1, 2, false, 0},
        HostileCase{"source row 16", Key("Signal", "1 16 1 1"), 1, 2, false, 0},
        HostileCase{"object line first", Key("Objekt S1", "2.0"), 1, 2, false, 0},
        HostileCase{"object after a skipped line", Key("Signal", "1 99 1 1") + Key("Objekt S1", "2.0"), 2, 2,
                    false, 0},
        HostileCase{"step number 26", Key("Signal", "1 1 1 26") + Key("Objekt S1", "2.0"), 1, 3, false, 0},
        HostileCase{"step number NaN-like huge", Key("Signal", "1 1 1 1E+0300") + Key("Objekt S1", "2.0"), 1, 3,
                    false, 0},
        HostileCase{"D/A number 5", Key("G: DA-Wandler", "1 1 9 5 0 0 0") + Key("Objekt G9", " n                              0 1.0"), 1, 3,
                    false, 0},
        HostileCase{"A/D number 0", Key("Signal", "1 1 9 0") + Key("Objekt S9", "n                             1 0 1.0"),
                    1, 3, false, 0},
        HostileCase{"A/D channel 256",
                    Key("Signal", "1 1 9 1") + Key("Objekt S9", "n                             1 256 1.0"), 1, 3,
                    false, 0},
        HostileCase{"151 connections", ManyConnections(151), 1, 152, false, 0},
        HostileCase{"connection to column 21", Connection37("1 1 21 2 0"), 1, 2, false, 0},
        HostileCase{"corner in row 16", Connection37("1 1 2 2 0", "3 16 50 50 "), 1, 2, false, 0},
        HostileCase{"frequency cell outside", Key("F(jw) Ein-Aus", "1 1 0 99"), 1, 2, false, 0},
        HostileCase{"not a number", Key("Zeiten", "1 x 3"), 0, 0, true, 2},
        HostileCase{"integer overflow", Key("G: PT1", "99999999999 1 1 1 1 0 0"), 0, 0, true, 2},
        HostileCase{"real overflow", Key("Y_Faktor", "1E+9999"), 0, 0, true, 2},
        HostileCase{"hex is no number", Key("Y_Faktor", "0x10"), 0, 0, true, 2},
        HostileCase{"infinity is no number", Key("T-Achsenbereich", "inf"), 0, 0, true, 2},
        HostileCase{"a later line after skips", Key("G: PT1", "21 1 1 1 1 0 0") + Key("Zeiten", "a"), 1, 2, true,
                    3}),
    [](const ::testing::TestParamInfo<HostileCase>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores. The cast matters because isalnum
      // is undefined for negative char values. After the replacement the names must still differ
      // from one another.
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

TEST(HostileInput, EndOfFileInsideALineKeepsEverythingBefore) {
  auto g = Fresh();
  DwkReadResult r;
  // The line breaks off after the first parameter. Missing numbers at the end of the file count as
  // a skipped line and not as a stop, and the cell stays empty.
  ParseDiagram(Key("Y_Faktor", "2") + "G: PT1          1 1 1 1", *g, r);
  EXPECT_EQ(g->YFactor, 2);
  EXPECT_EQ(Element(*g, 1, 1).kind, 0);
  EXPECT_EQ(r.skippedLines, 1);
  EXPECT_EQ(r.firstBadLine, 2);
}

TEST(HostileInput, StopKeepsWhatWasReadBeforeThatLine) {
  auto g = Fresh();
  DwkReadResult r;
  ParseDiagram(Key("G: PT1", "1 1 1 1 1 0 0") + Key("G: PT1", "2 2 1 1 x 0 0") + Key("G: PT1", "3 3 1 1 1 0 0"),
               *g, r);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.stopLine, 2);
  EXPECT_EQ(Element(*g, 1, 1).kind, KindPT1);
  EXPECT_EQ(Element(*g, 2, 2).kind, 0);  // the broken line leaves nothing half-read
  EXPECT_EQ(Element(*g, 3, 3).kind, 0);
}

TEST(HostileInput, LongLinesAndBinaryGarbage) {
  std::string garbage;
  for (int i = 0; i < 256; ++i) garbage += static_cast<char>(i);
  // No count of problems is fixed here, only that the reader gets through a very long line, each
  // byte value and a run of zero bytes, still finds the element line, and cuts its 5000-character
  // label to 30.
  std::string file = std::string(200000, 'x') + "\r\n" + garbage + "\r\n" +
                     Key("G: PT1", "1 1 1 1 1 0 0" + std::string(12, ' ') + std::string(5000, 'L')) +
                     std::string(100000, '\0') + "\r\n" + Key("Y_Faktor", "2");
  auto g = Fresh();
  DwkReadResult r;
  ParseDiagram(file, *g, r);
  EXPECT_EQ(Element(*g, 1, 1).label, std::string(30, 'L'));
  EXPECT_LE(r.problems.size(), DwkReadResult::kMaxProblems);
}

TEST(HostileInput, ProblemListStaysBounded) {
  std::string file;
  for (int i = 0; i < 1000; ++i) file += Key("G: PT1", "0 0 1 1 1 0 0");
  auto g = Fresh();
  DwkReadResult r;
  ParseDiagram(file, *g, r);
  // The counter goes on to 1000 after the list of problems is full, so the message can give the
  // true number.
  EXPECT_EQ(r.skippedLines, 1000);
  EXPECT_EQ(r.problems.size(), DwkReadResult::kMaxProblems);
}

TEST(ReadProblemMessage, NamesTheFirstLineAndTheCount) {
  DwkReadResult r;
  EXPECT_EQ(ReadProblemMessage(r), "");
  r.skippedLines = 1;
  r.firstBadLine = 7;
  // The literal is split after \xFC because the following b and e are hex digits and would be read
  // as part of the escape.
  EXPECT_EQ(ReadProblemMessage(r), " Fehler in Zeile 7: 1 Zeile \xFC" "bersprungen! ");
  r.skippedLines = 3;
  EXPECT_EQ(ReadProblemMessage(r), " Fehler in Zeile 7: 3 Zeilen \xFC" "bersprungen! ");
  r.stopped = true;
  r.stopLine = 12;
  EXPECT_EQ(ReadProblemMessage(r),
            " Fehler in Zeile 7: 3 Zeilen \xFC" "bersprungen, in Zeile 12 keine Zahl, Lesen abgebrochen! ");
  // With no skipped line the message names the line of the stop itself, 12.
  r.skippedLines = 0;
  r.firstBadLine = 0;
  EXPECT_EQ(ReadProblemMessage(r), " Fehler in Zeile 12: keine Zahl, Lesen abgebrochen! ");
  r.partlyReadLines = 1;
  r.firstBadLine = 4;
  EXPECT_EQ(ReadProblemMessage(r),
            " Fehler in Zeile 4: 1 Zeile nur teilweise gelesen, in Zeile 12 keine Zahl, Lesen abgebrochen! ");
  r.stopped = false;
  r.skippedLines = 2;
  EXPECT_EQ(ReadProblemMessage(r), " Fehler in Zeile 4: 2 Zeilen \xFC" "bersprungen, 1 Zeile nur teilweise gelesen! ");
}

// The plot style is kept as written, so a block never disappears for its colour; a field that is no
// number drops only the plot choice.
TEST(PlotStyle, IsKeptAsWrittenAndOnlyANonNumberDropsIt) {
  struct Case {
    const char* style;
    bool selected;
    int16_t lineStyle, thickness, colour;
  } const cases[] = {
      {"   2   3  16", true, 2, 3, 16},     // the output choice's last colour
      {"   7  -1  99", true, 7, -1, 99},    // outside the screen's tables: drawing decides
      {"   0   1  15", true, 0, 1, 15},
      {" abc   1   1", false, 0, 0, 15},
      {"   1   1 1e5", false, 0, 0, 15},
      {"   1 99999 1", false, 0, 0, 15},    // one field spills into the next: no three numbers
  };
  for (const Case& c : cases) {
    auto g = Fresh();
    DwkReadResult r;
    // The style is put between sum flag and label, exactly twelve characters. In the last row the
    // fields fall as 1, 999 and "99 1", and the third is no number.
    const std::string file = Key("G: PT1", std::string("2 3   1 1 1 0 0") + c.style + "Regler") + Key("Y_Faktor", "2");
    ParseDiagram(file, *g, r);
    const ElementCell& e = Element(*g, 2, 3);
    EXPECT_EQ(e.kind, KindPT1) << c.style;
    EXPECT_EQ(e.label, "Regler") << c.style;
    EXPECT_EQ(e.plotSelected, c.selected ? 1 : 0) << c.style;
    EXPECT_EQ(e.plotLineStyle, c.lineStyle) << c.style;
    EXPECT_EQ(e.plotThickness, c.thickness) << c.style;
    EXPECT_EQ(e.plotColor, c.colour) << c.style;
    EXPECT_EQ(g->YFactor, 2) << c.style;
    EXPECT_EQ(r.skippedLines, 0) << c.style;
    // A bad style costs only the plot choice: block and label stay, and the line is counted as
    // partly read, not as skipped.
    EXPECT_EQ(r.partlyReadLines, c.selected ? 0 : 1) << c.style;
    EXPECT_EQ(r.clean(), c.selected) << c.style;
    if (!c.selected) {
      EXPECT_EQ(r.firstBadLine, 1) << c.style;
      EXPECT_EQ(ReadProblemMessage(r), " Fehler in Zeile 1: 1 Zeile nur teilweise gelesen! ") << c.style;
      continue;
    }
    // Written back, the line carries the same style.
    const std::string again = Written(*g);
    EXPECT_NE(LineStarting(again, "G: PT1").find(std::string(" 0") + c.style + "Regler"), std::string::npos)
        << LineStarting(again, "G: PT1");
    auto h = Fresh();
    ParseDiagram(again, *h, r);
    EXPECT_TRUE(r.clean()) << c.style;
    EXPECT_EQ(Element(*h, 2, 3).plotColor, c.colour) << c.style;
  }
}

// ---------------------------------------------------------------------------------------------
// A diagram written and read back is the same diagram.

// The double nearest to x's 15-digit decimal: the values a file can carry exactly.
double D15(double x) {
  char buf[40];
  // One digit and 14 decimals are the same 15 digits the writer keeps, so such a value survives
  // saving exactly.
  std::snprintf(buf, sizeof buf, "%.14e", x);
  return std::strtod(buf, nullptr);
}

TEST(RoundTrip, EveryStoredFieldComesBack) {
  auto g = Fresh();
  g->DiagramName = "Strecke";
  g->EndTime = 12.5;
  g->IterationInterval = 0.0005;
  g->SampleInterval = 0.25;
  g->TimeAxisRange = 13.75;
  g->YFactor = -1.1;
  g->FreqInputCell = {1, 2};
  g->FreqOutputCell = {20, 15};
  // 105 is left out because the reader refuses it as a kind.
  const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101, 102, 103, 104, 106, 107, 108};
  int i = 0;
  for (int kind : kinds) {
    int col = 1 + i % kColumns, row = 1 + (i * 7) % kRows;
    ElementCell& c = Element(*g, col, row);
    c.kind = static_cast<uint8_t>(kind);
    // A D/A block needs a valid table number here, or entry 4 set further down would not be
    // written.
    c.param1 = kind == KindDA ? 4 : D15(-1.23456789012345e-7 * (i + 1));
    c.param2 = D15(3.14159265358979 * i);
    c.param3 = -i * 1e10;
    c.sumRight = i % 2;
    c.plotSelected = i % 3 == 0;
    // Style numbers are set only with a plot choice, because the file holds blanks otherwise and
    // they would not come back.
    if (c.plotSelected) {
      c.plotLineStyle = static_cast<int16_t>(i % 5);
      c.plotThickness = static_cast<int16_t>(1 + i % 3);
      c.plotColor = static_cast<int16_t>(i % 16);
    }
    // Lengths run from 0 in steps of 2 up to the limit of 30, then start again at 1.
    c.label = std::string(static_cast<size_t>(i * 2 % 31), static_cast<char>('A' + i));
    c.marked = 1;  // not stored
    c.BlockNo = 5;  // not stored
    ++i;
  }
  g->DaChannelTable[4] = DaChannelRecord{std::string(30, 'D'), 3, -10};
  const int sourceKinds[] = {1, 2, 3, 4, 5, 6, 9, 12};
  i = 0;
  for (int kind : sourceKinds) {
    SignalCell& s = Signal(*g, 10 + i, 3);
    s.kind = static_cast<uint8_t>(kind);
    s.param1 = kind == SignalStep ? 25 : kind == SignalAD ? 16 : 0.5 * (i + 1);
    // Over the loop the second and third real are both zero, both set, and each zero alone, which
    // covers the ways the writer leaves reals out.
    s.param2 = i % 2 ? -2.5 : 0;
    s.param3 = i % 3 ? 7.25 : 0;
    s.marked = 1;
    ++i;
  }
  g->StepAmplitudeTable[25] = -3.5;
  g->AdChannelTable[16] = AdChannelRecord{std::string(30, 'A'), 0, 255, -0.5};
  for (int n = 1; n <= kMaxConnections; ++n) {
    Connection& k = g->connections[n];
    k = Connection{1 + n % 20, 1 + n % 15, 1 + (n * 3) % 20, 1 + (n * 5) % 15, n % 2 ? -1 : 1};
    // n % 9 gives from no corner to eight, the most a connection holds.
    for (int j = 0; j < n % 9; ++j) k.corners[j] = CornerPoint{1 + j, 15 - j, j + 1, 100 - j};
  }
  g->ConnectionCount = kMaxConnections;

  std::string file = Written(*g);
  auto back = std::make_unique<Diagram>();
  ResetDiagram(*back);
  // Start values that differ from the saved ones, so that the compared ones have to come from the
  // file.
  back->EndTime = 1;
  back->DiagramName = "X";
  DwkReadResult r;
  ParseDiagram(file, *back, r);
  ASSERT_TRUE(r.clean()) << (r.problems.empty() ? "" : r.problems[0].text);

  EXPECT_EQ(back->DiagramName, g->DiagramName);
  EXPECT_EQ(back->EndTime, g->EndTime);
  EXPECT_EQ(back->IterationInterval, g->IterationInterval);
  EXPECT_EQ(back->SampleInterval, g->SampleInterval);
  EXPECT_EQ(back->TimeAxisRange, g->TimeAxisRange);
  EXPECT_EQ(back->YFactor, g->YFactor);
  EXPECT_EQ(back->FreqInputCell.row, 2);
  EXPECT_EQ(back->FreqOutputCell.col, 20);
  for (int idx = 0; idx < kCells; ++idx) {
    const ElementCell &a = g->elements[idx], &b = back->elements[idx];
    EXPECT_EQ(b.kind, a.kind) << idx;
    if (!a.kind) continue;
    EXPECT_EQ(b.param1, a.param1) << idx;
    EXPECT_EQ(b.param2, a.param2) << idx;
    EXPECT_EQ(b.param3, a.param3) << idx;
    EXPECT_EQ(b.sumRight, a.sumRight) << idx;
    EXPECT_EQ(b.plotSelected, a.plotSelected) << idx;
    if (a.plotSelected) {
      EXPECT_EQ(b.plotLineStyle, a.plotLineStyle);
      EXPECT_EQ(b.plotThickness, a.plotThickness);
      EXPECT_EQ(b.plotColor, a.plotColor);
    }
    EXPECT_EQ(b.label, a.label) << idx;
    EXPECT_EQ(b.marked, 0);
    EXPECT_EQ(b.BlockNo, 0);
    const SignalCell &s = g->signals[idx], &t = back->signals[idx];
    EXPECT_EQ(t.kind, s.kind);
  }
  for (int idx = 0; idx < kCells; ++idx) {
    const SignalCell &s = g->signals[idx], &t = back->signals[idx];
    EXPECT_EQ(t.kind, s.kind) << idx;
    EXPECT_EQ(t.param1, s.param1) << idx;
    EXPECT_EQ(t.param2, s.param2) << idx;
    EXPECT_EQ(t.param3, s.param3) << idx;
    EXPECT_EQ(t.marked, 0);
  }
  EXPECT_EQ(back->StepAmplitudeTable[25], -3.5);
  EXPECT_EQ(back->DaChannelTable[4].name, g->DaChannelTable[4].name);
  EXPECT_EQ(back->DaChannelTable[4].channel, 3);
  EXPECT_EQ(back->DaChannelTable[4].range, -10);
  EXPECT_EQ(back->AdChannelTable[16].name, g->AdChannelTable[16].name);
  EXPECT_EQ(back->AdChannelTable[16].mode, 0);
  EXPECT_EQ(back->AdChannelTable[16].channel, 255);
  EXPECT_EQ(back->AdChannelTable[16].range, -0.5);
  ASSERT_EQ(back->ConnectionCount, kMaxConnections);
  for (int n = 1; n <= kMaxConnections; ++n) {
    const Connection &a = g->connections[n], &b = back->connections[n];
    EXPECT_EQ(b.fromCol, a.fromCol);
    EXPECT_EQ(b.fromRow, a.fromRow);
    EXPECT_EQ(b.toCol, a.toCol);
    EXPECT_EQ(b.toRow, a.toRow);
    EXPECT_EQ(b.sign, a.sign) << n;
    for (int j = 0; j < kMaxCorners; ++j) {
      EXPECT_EQ(b.corners[j].col, a.corners[j].col);
      EXPECT_EQ(b.corners[j].row, a.corners[j].row);
      EXPECT_EQ(b.corners[j].xPercent, a.corners[j].xPercent);
      EXPECT_EQ(b.corners[j].yPercent, a.corners[j].yPercent);
    }
  }
  EXPECT_EQ(Written(*back), file);
}

}  // namespace
}  // namespace tavo
