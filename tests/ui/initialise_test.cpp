/*
 * Checks the start-up state and the configuration file that can change it. Initialise() sets the
 * defaults and takes over TAVO.ini from the working folder, while ReadConfiguration() applies a
 * file given by its path. The first three lines are numbers by position, two palette values and
 * the pointer colour; SIMKARTE and TEMPO lines may stand on any line. A bad value keeps its
 * default and is reported on stderr. The table tests write small files, capture stderr and compare
 * the text exactly, so a silent case must really stay silent.
 */
#include "ui/initialise.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "device/simulated_card.h"
#include "support/shell_fixture.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// One file content with the settings expected from it. present is true in each row with any
// content, even for "12x", where no number could be read, and false for the empty file.
struct ConfigCase {
  const char* name;
  const char* content;
  int16_t palette15, palette0, pointerColor;
  bool present;
  const char* dialect;
  const char* said;  // stderr in UTF-8, every "@" standing for the file's path
};

std::string WithPath(const std::string& text, const std::string& path) {
  std::string out;
  for (char ch : text) out += ch == '@' ? path : std::string(1, ch);
  return out;
}

// The process id in the name keeps test runs at the same time from sharing a file. Nothing is
// created here: a test writes the file, uses the name for a pipe or as the start of a folder name,
// or leaves it missing.
struct InitialiseTest : ShellFixture {
  std::string path;
  void SetUp() override {
    ShellFixture::SetUp();
    path = (fs::temp_directory_path() / ("tavo_ini_" + std::to_string(::getpid()))).string();
  }
  // remove() returns false for a name that was never created and does not throw, so tests that
  // write no file need no special case.
  void TearDown() override { fs::remove(path); }
  // The temporary stream is closed at the end of the statement, so the content is complete before
  // the reader opens the file. Binary mode keeps the line ends as the table gives them.
  void write(const char* content) { std::ofstream(path, std::ios::binary) << content; }
};

TEST_F(InitialiseTest, ConfigurationFileCases) {
  // A number line is read up to the first blank: "20 Palette" gives 20, but "12x" is no integer.
  // Palette values may be negative but must fit 16 bits, so 40000 is refused; the pointer colour
  // must be 0 to 15. An ACAD line gives its first word in capitals, but only if a blank ends it:
  // "AcadR14 b" becomes "ACADR14", while "ACAD14" alone gives an empty dialect.
  const ConfigCase cases[] = {
      {"only line one", "12\r\n", 12, 0, 1, true, "ACADLT_2000", ""},
      {"pointer colour and dialect", "63\r\n0\r\n4\r\nacadlt_2000 Script\r\n", 63, 0, 4, true, "ACADLT_2000", ""},
      {"dialect without a blank is empty", "63\n0\n1\nACAD14\n", 63, 0, 1, true, "", ""},
      {"other lines change nothing", "63\n0\n1\nfarbe rot\n", 63, 0, 1, true, "ACADLT_2000", ""},
      {"last ACAD line wins", "1\n2\n3\nACAD12 a\nx\nAcadR14 b\n", 1, 2, 3, true, "ACADR14", ""},
      {"rest of a number line is skipped", "20 Palette\n5 x\n7 Zeiger\n", 20, 5, 7, true, "ACADLT_2000", ""},
      {"a line that is no integer keeps its default", "weiss\n-3\nblau\n", 63, -3, 1, true, "ACADLT_2000",
       "@, Zeile 1: \"weiss\" ist keine ganze Zahl; es bleibt 63.\n"
       "@, Zeile 3: \"blau\" ist keine ganze Zahl; es bleibt 1.\n"},
      {"digits run into letters", "12x\n", 63, 0, 1, true, "ACADLT_2000",
       "@, Zeile 1: \"12x\" ist keine ganze Zahl; es bleibt 63.\n"},
      {"empty lines keep their defaults silently", "\r\n \n7\n", 63, 0, 7, true, "ACADLT_2000", ""},
      {"a palette value beyond 16 bits", "63\n40000\n", 63, 0, 1, true, "ACADLT_2000",
       "@, Zeile 2: \"40000\" liegt nicht zwischen -32768 und 32767; es bleibt 0.\n"},
      {"a long run of digits", "99999999999999999999\n", 63, 0, 1, true, "ACADLT_2000",
       "@, Zeile 1: \"99999999999999999999\" liegt nicht zwischen -32768 und 32767; es bleibt 63.\n"},
      {"empty file", "", 63, 0, 1, false, "ACADLT_2000", ""},
      {"pointer colour above the table keeps the default", "63\n0\n16\n", 63, 0, 1, true, "ACADLT_2000",
       "@, Zeile 3: \"16\" ist keine Farbnummer von 0 bis 15 f\xC3\xBCr den Mauszeiger; es bleibt 1.\n"},
      {"negative pointer colour keeps the default", "63\n0\n-1\n", 63, 0, 1, true, "ACADLT_2000",
       "@, Zeile 3: \"-1\" ist keine Farbnummer von 0 bis 15 f\xC3\xBCr den Mauszeiger; es bleibt 1.\n"},
      {"last colour of the table", "63\n0\n15\n", 63, 0, 15, true, "ACADLT_2000", ""},
  };
  for (const ConfigCase& c : cases) {
    // A new App for each row keeps the values of one file from showing up as results of the next.
    app = std::make_unique<App>();
    AttachDevice(app->dev, host);
    Initialise(*app);  // defaults, no file in the test's directory
    write(c.content);
    ::testing::internal::CaptureStderr();
    ReadConfiguration(*app, path);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, WithPath(c.said, path)) << c.name;
    EXPECT_EQ(app->config.paletteColor15, c.palette15) << c.name;
    EXPECT_EQ(app->config.paletteColor0, c.palette0) << c.name;
    EXPECT_EQ(app->shell.PointerColor, c.pointerColor) << c.name;
    EXPECT_EQ(app->config.paletteLinesPresent, c.present) << c.name;
    EXPECT_EQ(app->config.AcadDialect, c.dialect) << c.name;
  }
}

TEST_F(InitialiseTest, ConfigurationFileIsFoundInAnyLetterCase) {
  {
    // Works inside a folder of its own, since Initialise() looks for the file in the working
    // folder. Where the file system tells letter case apart, the odd spelling is found only if the
    // search ignores case.
    const InWorkingFolder dir(path + "_dir");
    std::ofstream(dir.path / "tavo.INI", std::ios::binary) << "63\r\n0\r\n5\r\n";
    Initialise(*app);
  }
  EXPECT_EQ(app->shell.PointerColor, 5);
}

TEST_F(InitialiseTest, SimulatedCardLine) {
  struct Case {
    const char* content;
    bool card;
    double timeConstant;
    const char* said;  // stderr in UTF-8
    int16_t palette15, pointerColor;
  } cases[] = {
      {"63\n0\n1\nSimKarte\n", true, 1.0, "", 63, 1},
      {"63\n0\n1\nsimkarte 0.25\r\n", true, 0.25, "", 63, 1},
      {"63\n0\n1\nSIMKARTE 2,5 Sekunden\n", true, 2.5, "", 63, 1},
      {"63\n0\n1\nSIMKARTE 0\n", true, 1.0,
       "TAVO.ini, Zeile 4: \"SIMKARTE 0\" - die Zeitkonstante ist nicht gr\xC3\xB6\xC3\x9F" "er als 0; die simulierte "
       "Karte rechnet mit 1 s.\n", 63, 1},
      {"63\n0\n1\nSIMKARTE -1\n", true, 1.0,
       "TAVO.ini, Zeile 4: \"SIMKARTE -1\" - die Zeitkonstante ist negativ; die simulierte Karte rechnet mit 1 s.\n",
       63, 1},
      {"63\n0\n1\nSIMKARTE schnell\n", true, 1.0,
       "TAVO.ini, Zeile 4: \"SIMKARTE schnell\" - die Zeitkonstante ist keine Zahl; die simulierte Karte rechnet mit "
       "1 s.\n", 63, 1},
      {"63\n0\n1\nSIMKARTE 2000000\n", true, 1.0,
       "TAVO.ini, Zeile 4: \"SIMKARTE 2000000\" - die Zeitkonstante ist l\xC3\xA4nger als 1000000 s; die simulierte "
       "Karte rechnet mit 1 s.\n", 63, 1},
      {"63\n0\n1\nSIMKARTE 1000000\n", true, 1e6, "", 63, 1},
      {"63\n0\n1\nSIMKARTEN\n", false, 1.0, "", 63, 1},      // another word
      {"63\n0\n1\nkeine SIMKARTE\n", false, 1.0, "", 63, 1},  // not the first word
      {"SIMKARTE\n", true, 1.0, "", 63, 1},                      // a one-line file
      {"simkarte 0,5\r\n12\r\n", true, 0.5, "", 63, 1},        // line 1 keeps its palette default
      {"63\n0\nSimkarte 3\n", true, 3.0, "", 63, 1},            // so does the pointer colour
      {"20\nSIMKARTE\n5\n", true, 1.0, "", 20, 5},
      {"63\n0\n1\n", false, 1.0, "", 63, 1},
  };
  const InWorkingFolder folder(path + "_card");
  const fs::path& dir = folder.path;
  for (const Case& c : cases) {
    std::ofstream(dir / "TAVO.ini", std::ios::binary) << c.content;
    ::testing::internal::CaptureStderr();
    // One App goes through all rows, so a file without the keyword must also take away the card
    // left by the row before. A different faulty line must be reported although an earlier one
    // already was.
    Initialise(*app);
    Initialise(*app);  // start-up reads the file twice and complains once
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->config.simulatedCard, c.card) << c.content;
    EXPECT_EQ(app->config.cardTimeConstant, c.timeConstant) << c.content;
    EXPECT_EQ(said, c.said) << c.content;
    EXPECT_EQ(app->config.paletteColor15, c.palette15) << c.content;
    EXPECT_EQ(app->shell.PointerColor, c.pointerColor) << c.content;
    ASSERT_EQ(app->dev.card != nullptr, c.card) << c.content;
    if (c.card) {
      EXPECT_EQ(app->dev.card->timeConstant, c.timeConstant) << c.content;
    }
  }
}

TEST_F(InitialiseTest, TempoLine) {
  // A tempo of 0 stands for running as fast as possible. It is both the result without the line
  // and the fallback for a bad one, but only the bad one is reported. Unlike SIMKARTE, which may
  // stand alone, TEMPO needs its number.
  struct Case {
    const char* content;
    double tempo;
    const char* said;  // stderr in UTF-8
    int16_t pointerColor;
  } cases[] = {
      {"63\n0\n1\nTEMPO 1\n", 1, "", 1},
      {"63\n0\n1\ntempo 0,5\r\n", 0.5, "", 1},
      {"63\n0\n1\nSIMKARTE\nTempo 4 Sekunden je Sekunde\n", 4, "", 1},
      {"TEMPO 2\n", 2, "", 1},      // on any line: the pointer colour keeps its default
      {"63\n0\nTEMPO 3\n", 3, "", 1},
      {"63\n0\n1\nTEMPO\n", 0,
       "TAVO.ini, Zeile 4: \"TEMPO\" - das Tempo fehlt; \"Grafik f(t)\" l\xC3\xA4uft so schnell es geht.\n", 1},
      {"63\n0\n1\nTEMPO 0\n", 0,
       "TAVO.ini, Zeile 4: \"TEMPO 0\" - das Tempo ist nicht gr\xC3\xB6\xC3\x9F" "er als 0; \"Grafik f(t)\" l\xC3\xA4uft so "
       "schnell es geht.\n", 1},
      {"63\n0\n1\nTEMPO -2\n", 0,
       "TAVO.ini, Zeile 4: \"TEMPO -2\" - das Tempo ist negativ; \"Grafik f(t)\" l\xC3\xA4uft so schnell es geht.\n", 1},
      {"63\n0\n1\nTEMPO langsam\n", 0,
       "TAVO.ini, Zeile 4: \"TEMPO langsam\" - das Tempo ist keine Zahl; \"Grafik f(t)\" l\xC3\xA4uft so schnell es "
       "geht.\n", 1},
      {"63\n0\n1\nTEMPOMAT 2\n", 0, "", 1},  // another word
      {"63\n0\n1\n", 0, "", 1},
  };
  const InWorkingFolder folder(path + "_tempo");
  const fs::path& dir = folder.path;
  for (const Case& c : cases) {
    std::ofstream(dir / "TAVO.ini", std::ios::binary) << c.content;
    ::testing::internal::CaptureStderr();
    Initialise(*app);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->config.tempo, c.tempo) << c.content;
    EXPECT_EQ(said, c.said) << c.content;
    EXPECT_EQ(app->shell.PointerColor, c.pointerColor) << c.content;
  }
}

TEST_F(InitialiseTest, MissingFileKeepsTheDefaults) {
  ReadConfiguration(*app, path + ".none");
  EXPECT_EQ(app->shell.PointerColor, 1);
  EXPECT_FALSE(app->config.paletteLinesPresent);
}

TEST_F(InitialiseTest, APipeUnderTheNameKeepsTheDefaultsWithoutWaitingForIt) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  ReadConfiguration(*app, path);  // opening a pipe with no writer would wait for ever
  EXPECT_EQ(app->shell.PointerColor, 1);
  EXPECT_FALSE(app->config.paletteLinesPresent);
}

TEST_F(InitialiseTest, ResetsWhatASessionChangedAndKeepsTheFrequencyUnit) {
  App& a = *app;
  // The values set here differ from the start-up ones, so the checks below can tell a reset from
  // an untouched field. FrequencyUnitFactor is the exception and must survive.
  a.shell.QuitCode = 45;
  a.mouse = {500, 300, ButtonLeft};
  a.view.ZoomFactor = 2.5;
  a.view.ScrollX = 40;
  a.options.ShowGrid = 0;
  a.options.FrequencyUnitFactor = 1.0f;
  a.diagram.EndTime = 3;
  Element(a.diagram, 3, 4).kind = KindPI;
  Element(a.diagram, 3, 4).frameColor = 2;
  Signal(a.diagram, 3, 4).kind = SignalStep;
  a.diagram.ConnectionCount = 7;
  a.diagram.StepAmplitudeTable[5] = 9;
  a.diagram.AdChannelTable[2].range = 1;
  a.sim.outputSelection[10] = {1, 2};

  Initialise(a);
  EXPECT_EQ(a.shell.QuitCode, 0);
  EXPECT_EQ(a.mouse.button, ButtonInitial);
  EXPECT_EQ(a.mouse.x, 0);
  EXPECT_EQ(a.view.ZoomFactor, 1.0);
  EXPECT_EQ(a.view.ScrollX, 0);
  EXPECT_EQ(a.options.ShowGrid, 1);
  EXPECT_EQ(a.options.FrequencyUnitFactor, 1.0f) << "not part of the start-up state";
  EXPECT_EQ(a.diagram.EndTime, 25.0);
  // The axis reaches a tenth beyond the end time: 25 * 1.1 = 27.5.
  EXPECT_EQ(a.diagram.TimeAxisRange, 27.5);
  EXPECT_EQ(Element(a.diagram, 3, 4).kind, 0);
  EXPECT_EQ(Element(a.diagram, 3, 4).frameColor, 15);
  EXPECT_EQ(Signal(a.diagram, 3, 4).kind, 0);
  EXPECT_EQ(a.diagram.ConnectionCount, 0);
  EXPECT_EQ(a.diagram.StepAmplitudeTable[5], 1.0);
  EXPECT_EQ(a.diagram.AdChannelTable[2].range, 10.24);
  EXPECT_EQ(a.sim.outputSelection[10][0], 0);
  EXPECT_EQ(a.diagram.DiagramName, "NEU");
}

}  // namespace
}  // namespace tavo
