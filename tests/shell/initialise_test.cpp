#include "ui/initialise.h"

#include <filesystem>
#include <fstream>

#include "device/simulated_card.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

struct ConfigCase {
  const char* name;
  const char* content;
  int16_t palette15, palette0, pointerColor;
  bool present;
  const char* dialect;
};

struct InitialiseTest : ShellFixture {
  std::string path;
  void SetUp() override {
    ShellFixture::SetUp();
    path = (fs::temp_directory_path() / ("tavo_ini_" + std::to_string(::getpid()))).string();
  }
  void TearDown() override { fs::remove(path); }
  void write(const char* content) { std::ofstream(path, std::ios::binary) << content; }
};

TEST_F(InitialiseTest, ConfigurationFileCases) {
  const ConfigCase cases[] = {
      {"only line one", "12\r\n", 12, 0, 1, true, "ACADLT_2000"},
      {"pointer colour and dialect", "63\r\n0\r\n4\r\nacadlt_2000 Script\r\n", 63, 0, 4, true, "ACADLT_2000"},
      {"dialect without a blank is empty", "63\n0\n1\nACAD14\n", 63, 0, 1, true, ""},
      {"other lines change nothing", "63\n0\n1\nfarbe rot\n", 63, 0, 1, true, "ACADLT_2000"},
      {"last ACAD line wins", "1\n2\n3\nACAD12 a\nx\nAcadR14 b\n", 1, 2, 3, true, "ACADR14"},
      {"rest of a number line is skipped", "20 Palette\n5 x\n7 Zeiger\n", 20, 5, 7, true, "ACADLT_2000"},
      {"a line that is no integer keeps its default", "weiss\n-3\nblau\n", 63, -3, 1, true, "ACADLT_2000"},
      {"empty file", "", 63, 0, 1, false, "ACADLT_2000"},
      {"pointer colour above the table keeps the default", "63\n0\n16\n", 63, 0, 1, true, "ACADLT_2000"},
      {"negative pointer colour keeps the default", "63\n0\n-1\n", 63, 0, 1, true, "ACADLT_2000"},
      {"last colour of the table", "63\n0\n15\n", 63, 0, 15, true, "ACADLT_2000"},
  };
  for (const ConfigCase& c : cases) {
    app = std::make_unique<App>();
    AttachDevice(app->dev, host);
    Initialise(*app);  // defaults, no file in the test's directory
    write(c.content);
    ::testing::internal::CaptureStderr();
    ReadConfiguration(*app, path);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const bool refused = std::string(c.name).find("keeps the default") != std::string::npos &&
                         std::string(c.content).find("\n0\n") != std::string::npos;
    EXPECT_EQ(said.find(path + ", line 3: pointer colour ") == 0, refused) << c.name << ": " << said;
    EXPECT_EQ(app->config.paletteColor15, c.palette15) << c.name;
    EXPECT_EQ(app->config.paletteColor0, c.palette0) << c.name;
    EXPECT_EQ(app->shell.PointerColor, c.pointerColor) << c.name;
    EXPECT_EQ(app->config.paletteLinesPresent, c.present) << c.name;
    EXPECT_EQ(app->config.AcadDialect, c.dialect) << c.name;
  }
}

TEST_F(InitialiseTest, ConfigurationFileIsFoundInAnyLetterCase) {
  const fs::path kept = fs::current_path();
  const fs::path dir = fs::path(path + "_dir");
  fs::create_directories(dir);
  std::ofstream(dir / "tavo.INI", std::ios::binary) << "63\r\n0\r\n5\r\n";
  fs::current_path(dir);
  Initialise(*app);
  fs::current_path(kept);
  fs::remove_all(dir);
  EXPECT_EQ(app->shell.PointerColor, 5);
}

TEST_F(InitialiseTest, SimulatedCardLine) {
  struct Case {
    const char* content;
    bool card;
    double timeConstant;
    bool complaint;
  } cases[] = {
      {"63\n0\n1\nSimKarte\n", true, 1.0, false},
      {"63\n0\n1\nsimkarte 0.25\r\n", true, 0.25, false},
      {"63\n0\n1\nSIMKARTE 2,5 Sekunden\n", true, 2.5, false},
      {"63\n0\n1\nSIMKARTE 0\n", true, 1.0, true},
      {"63\n0\n1\nSIMKARTE -1\n", true, 1.0, true},
      {"63\n0\n1\nSIMKARTE schnell\n", true, 1.0, true},
      {"63\n0\n1\nSIMKARTEN\n", false, 1.0, false},      // another word
      {"63\n0\n1\nkeine SIMKARTE\n", false, 1.0, false},  // not the first word
      {"SIMKARTE\n", false, 1.0, false},                     // line 1 is a palette value
      {"63\n0\n1\n", false, 1.0, false},
  };
  const fs::path kept = fs::current_path();
  const fs::path dir = fs::path(path + "_card");
  fs::create_directories(dir);
  fs::current_path(dir);
  for (const Case& c : cases) {
    std::ofstream(dir / "TAVO.ini", std::ios::binary) << c.content;
    ::testing::internal::CaptureStderr();
    Initialise(*app);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->config.simulatedCard, c.card) << c.content;
    EXPECT_EQ(app->config.cardTimeConstant, c.timeConstant) << c.content;
    EXPECT_EQ(!said.empty(), c.complaint) << c.content << said;
    ASSERT_EQ(app->dev.card != nullptr, c.card) << c.content;
    if (c.card) EXPECT_EQ(app->dev.card->timeConstant, c.timeConstant) << c.content;
  }
  fs::current_path(kept);
  fs::remove_all(dir);
}

TEST_F(InitialiseTest, MissingFileKeepsTheDefaults) {
  ReadConfiguration(*app, path + ".none");
  EXPECT_EQ(app->shell.PointerColor, 1);
  EXPECT_FALSE(app->config.paletteLinesPresent);
}

TEST_F(InitialiseTest, ResetsWhatASessionChangedAndKeepsTheFrequencyUnit) {
  App& a = *app;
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
