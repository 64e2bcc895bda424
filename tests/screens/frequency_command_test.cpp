/*
 * Drives the frequency response command from marking the transfer path, through the settings
 * panel, to the plots and the model file. Clicks and panel entries are queued on a scripted host
 * before the call that is to consume them, because ChooseTransferPath and FrequencyResponseCommand
 * do not return until the user's part is over. Screen pictures for comparison are taken by queued
 * steps in the same way. The marked cells live in the shared globals as well as in the returned
 * path, so the tests check both and can preset them to imitate an earlier analysis.
 */
#include "screens/frequency_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "frequency/model_builder.h"
#include "frequency/model_file.h"
#include "view/frequency_plots.h"
#include "view/settings_panel_controls.h"
#include "screens/output_choice.h"
#include "screens/transfer_path.h"
#include "support/screens_fixture.h"
#include "ui/pointer.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Counts the plots and keeps a picture of each, so a run can be looked at.
struct CountingPacing : FrequencyPlotPacing {
  // The host is only referenced and must outlive this object.
  explicit CountingPacing(ScriptedHost& h) : host(h) {}
  void PlotShown() override {
    ++shown;
    // A deep copy is needed because the next plot paints over the same surface.
    pictures.push_back(host.surface().copy());
  }
  ScriptedHost& host;
  int shown = 0;
  std::vector<QImage> pictures;
};

// The tests below rely on the two blocks set up here: block 1 in cell (1, 1) and block 2 in cell
// (2, 1).
struct FrequencyCommandTest : ScreensFixture {
  void SetUp() override {
    ScreensFixture::SetUp();
    host.printing = true;
    twoBlocks();
  }
  // Waits for the panel's start button, then enters the texts and presses it.
  void answerPanel(const std::string& lower, const std::string& upper, const std::string& count) {
    // Waiting for the field as well as the button keeps the texts from being entered before the
    // panel is set up.
    host.until([this] { return host.panelStartVisible && host.panelFieldVisible[PanelField::PointsPerAxis]; });
    // The texts are captured by value, since this step runs after answerPanel has returned.
    host.call([this, lower, upper, count] {
      host.panelTexts[PanelField::LowerFrequency] = lower;
      host.panelTexts[PanelField::UpperFrequency] = upper;
      host.panelTexts[PanelField::PointsPerAxis] = count;
      host.startRequested = true;
    });
    // Holds back later steps until the command has taken up the start request. Without it, a
    // second answer could replace the texts before the first was read.
    host.until([this] { return !host.startRequested; });
  }
  // The first click marks the input, because red is the current colour at the start; swatch (1, 2)
  // then switches to green for the output.
  void markPath(int inCol, int inRow, int outCol, int outRow) {
    clickCell(inCol, inRow);
    clickSwatch(1, 2);
    clickCell(outCol, outRow);
  }
  // Looks for the message as part of each printed text, so a fragment such as "vollst" is enough.
  int printedCount(const std::string& message) const {
    int n = 0;
    for (const std::string& m : host.printed) n += m.find(message) != std::string::npos;
    return n;
  }
};

// The input is placed on the right block and the output on the left one, so a result that merely
// followed the block order would fail.
TEST_F(FrequencyCommandTest, MarksInputAndOutputAndWritesTheDiagram) {
  InFolder in("freqpath");
  clickCell(2, 1);  // red: input
  clickCell(1, 1);  // red is taken: nothing
  clickSwatch(1, 2);
  clickCell(1, 1);  // green: output
  // Saves a picture only when the environment variable names a folder; the checks do not depend on
  // it.
  host.call([this] {
    if (const char* dir = std::getenv("TAVO_FREQ_PICTURES")) screen().save(QString(dir) + "/path.png");
  });
  clickDraw();
  const TransferPath path = ChooseTransferPath(*app);
  EXPECT_TRUE(path.ok);
  EXPECT_EQ(path.input.col, 2);
  EXPECT_EQ(path.output.col, 1);
  // The choice must also reach the globals, from which the next analysis offers it again.
  EXPECT_EQ(g().FreqInputCell.col, 2);
  EXPECT_EQ(g().FreqOutputCell.col, 1);
  EXPECT_EQ(Element(g(), 2, 1).frameColor, kInputMarkColour);
  EXPECT_EQ(Element(g(), 1, 1).frameColor, kOutputMarkColour);
  EXPECT_TRUE(Element(g(), 1, 1).plotSelected && Element(g(), 2, 1).plotSelected);
  // The block numbers follow the cells, not the roles: the output is block 1 here.
  EXPECT_EQ(Element(g(), 1, 1).BlockNo, 1);
  EXPECT_EQ(Element(g(), 2, 1).BlockNo, 2);
  const std::string written = ReadFileBytes(in.folder.path / kTransferDiagramFile);
  EXPECT_NE(written.find("F(jw) Ein-Aus"), std::string::npos);
  EXPECT_EQ(printedCount("vollst"), 0);
  // Green is the current colour at the end: its swatch is hatched, the red one solid.
  HidePointer(*app);
  const QImage shown = screen();
  const int32_t s = app->shell.PaletteHalf, t = PaletteTop(*app) + 2 * app->shell.PaletteRow;
  // Counts the distinct colours inside a swatch, leaving out a few pixels at its sides. A solid
  // swatch gives 1, a hatched one more.
  auto colours = [&](int column) {
    std::set<QRgb> seen;
    for (int x = (column - 1) * s + 4; x < column * s - 2; ++x)
      for (int y = t; y < t + 20; ++y) seen.insert(shown.pixel(x, y));
    return seen.size();
  };
  EXPECT_EQ(colours(1), 1u);
  EXPECT_GT(colours(2), 1u);
}

// A file that names one block for both roles has both offered again; unmarking the block drops both.
TEST_F(FrequencyCommandTest, OneBlockForBothRolesIsOfferedWithBoth) {
  struct Case {
    const char* name;
    bool unmark;
    bool ok;
    int messages;
  } cases[] = {{"as it was", false, true, 0}, {"unmarked", true, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InFolder in("freqsame");
    // Messages gather over the whole test, so the second case would otherwise count those of the
    // first.
    host.printed.clear();
    g().FreqInputCell = g().FreqOutputCell = CellRef{2, 1};
    // A single click is enough to remove both roles, which leaves the path incomplete and causes
    // the one message.
    if (c.unmark) clickCell(2, 1);
    clickDraw();
    const TransferPath path = ChooseTransferPath(*app);
    EXPECT_EQ(path.ok, c.ok);
    // A hex escape goes on for as long as hex digits follow. The letter after \xE4 is an n, so the
    // string needs no split here.
    EXPECT_EQ(printedCount("vollst\xE4ndig markiert"), c.messages);
    EXPECT_EQ(g().FreqInputCell.col, c.ok ? 2 : 0);
    EXPECT_EQ(g().FreqOutputCell.col, c.ok ? 2 : 0);
    EXPECT_EQ(Element(g(), 2, 1).plotSelected, c.ok ? 1 : 0);
    if (c.ok) {
      // One frame cannot show two colours, so the output's green is the one that remains.
      EXPECT_EQ(Element(g(), 2, 1).frameColor, kOutputMarkColour);
    }
  }
}

// The strip's "Zeichnen" ends inside the window in both choices: in the rows of the words' light
// cell no dark glyph pixel reaches the window's last columns, and the word stands on its button.
TEST_F(FrequencyCommandTest, StripButtonsEndInsideTheWindow) {
  struct Case {
    const char* name;
    std::function<void(App&)> choose;
  } cases[] = {
      {"transfer path", [](App& a) { ChooseTransferPath(a); }},
      {"output choice",
       [](App& a) {
         // The output choice belongs to a run, so the run is begun before it and finished after
         // it, leaving nothing open for later steps.
         EXPECT_EQ(BeginRun(a), RunStart::Ready);
         ChooseOutputs(a);
         ClearRunNumbers(a);
         FinishRun(a);
       }},
  };
  const int32_t maxX = MaxX(app->dev), top = app->geometry.AreaTop;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InFolder in("freqstrip");
    QImage shown;
    // The picture is taken while the choice is open, then the queued Cancel ends it. Capturing by
    // reference works because the choice runs before shown goes out of scope.
    host.idle(200).call([&] { shown = screen(); });  // the choice waits for clicks by then
    clickCancel();
    c.choose(*app);
    ASSERT_FALSE(shown.isNull());
    // The mask removes the alpha byte, so only pure black counts as dark.
    auto dark = [&](int32_t x, int32_t y) { return (shown.pixel(x, y) & 0xFFFFFF) == 0; };
    int32_t rightmostGlyph = 0, glyphPixels = 0;
    for (int32_t y = 1; y < top - 1; ++y) {
      // A row that is dark at both ends of the button lies in its border, not in a line of text,
      // and would otherwise count as glyph pixels.
      if (dark(maxX - 84, y) && dark(maxX - 3, y)) continue;  // a row outside the words' cell
      for (int32_t x = maxX - 86; x <= maxX - 2; ++x) {  // the last two columns may be the strip's edge
        if (!dark(x, y)) continue;
        ++glyphPixels;
        rightmostGlyph = std::max(rightmostGlyph, x);
      }
    }
    // Guards the next check: with no glyph found, rightmostGlyph would stay 0 and pass.
    EXPECT_GT(glyphPixels, 30);
    EXPECT_LT(rightmostGlyph, maxX - 2);
  }
}

// The marks offered again from the last analysis, and those clicked, show the blocks' summation
// circles empty, as the diagram draws them.
TEST_F(FrequencyCommandTest, MarkedBlocksKeepEmptySummationCircles) {
  // The path is preset as if left by an earlier analysis, so the first picture shows marks that
  // nobody has clicked.
  InFolder in("freqcircles");
  g().FreqInputCell = CellRef{1, 1};
  g().FreqOutputCell = CellRef{2, 1};
  // Samples the cell one twelfth of its width from the left edge, where the summation circle lies.
  // White there means the circle is not filled.
  auto centreColour = [&](const QImage& shot, int col, int row) {
    const PixelRect r = CellRect(app->geometry, app->view, col, row);
    // Two pixels below the centre: the pointer's crosshair runs through the cell's middle.
    return shot.pixel(r.left + (r.right - r.left) / 12, (r.top + r.bottom) / 2 + 2) & 0xFFFFFF;
  };
  // The pictures are taken at two points of the queue, before the first click and after the output
  // has been marked anew. Both are filled only while ChooseTransferPath runs.
  QImage offered, clicked;
  host.idle(200).call([&] { offered = screen(); });
  clickCell(2, 1);  // unmarks the output
  clickSwatch(1, 2);
  clickCell(2, 1);  // marks it again
  host.idle(200).call([&] { clicked = screen(); });
  clickDraw();
  ASSERT_TRUE(ChooseTransferPath(*app).ok);
  for (const QImage* shot : {&offered, &clicked}) {
    ASSERT_FALSE(shot->isNull());
    EXPECT_EQ(centreColour(*shot, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(centreColour(*shot, 2, 1), 0xFFFFFFu);
  }
}

// The flags say which clicks the test queues, and messages how often the warning about the
// incomplete marking must appear.
struct IncompleteCase {
  const char* name;
  bool markInput, markOutput, unmarkInput, cancel;
  int messages;
};
// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const IncompleteCase& c, std::ostream* os) { *os << c.name; }

class IncompletePathTest : public FrequencyCommandTest, public ::testing::WithParamInterface<IncompleteCase> {};

// The clicks run in the order input, output, removal of the input. With an output marked, the
// removal happens while green is current, so clicking a red block clears it whichever colour is
// chosen.
TEST_P(IncompletePathTest, EndsWithoutTheFile) {
  const IncompleteCase& c = GetParam();
  InFolder in("freqpath");
  // Taken before any click, as the reference for the restored screen.
  const QImage before = screen();
  if (c.markInput) clickCell(1, 1);
  if (c.markOutput) {
    clickSwatch(1, 2);
    clickCell(2, 1);
  }
  if (c.unmarkInput) clickCell(1, 1);
  // Without Cancel, a click beside the buttons comes first; it must neither end the choice nor
  // change the marks before "Zeichnen" does end it.
  if (c.cancel) clickCancel(); else click(100, 10);  // left of both buttons: nothing
  if (!c.cancel) clickDraw();
  const TransferPath path = ChooseTransferPath(*app);
  EXPECT_FALSE(path.ok);
  // Cancelling a complete path is silent, while cancelling an incomplete one still warns.
  EXPECT_EQ(printedCount("vollst\xE4ndig markiert"), c.messages);
  EXPECT_FALSE(fs::exists(in.folder.path / kTransferDiagramFile));
  // An input that was marked stays stored even though the choice failed or was cancelled.
  EXPECT_EQ(g().FreqInputCell.col, c.markInput && !c.unmarkInput ? 1 : 0);
  EXPECT_EQ(Element(g(), 1, 1).plotSelected, c.markInput && !c.unmarkInput ? 1 : 0);
  // The main screen is back: the menu bar and the palette replace the strip and the swatches.
  HidePointer(*app);
  const QImage after = screen();
  const int32_t top = app->geometry.AreaTop, left = app->geometry.AreaLeft;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x)
      if ((y < top || x < left) && after.pixel(x, y) != before.pixel(x, y)) {
        ADD_FAILURE() << "differs at " << x << ", " << y;
        // Stops at the first difference, which would otherwise be reported once for each pixel.
        return;
      }
}

// The flags stand in the order input marked, output marked, input unmarked, cancelled. The names
// become part of the test names, so they consist of letters only.
INSTANTIATE_TEST_SUITE_P(Cases, IncompletePathTest,
                         ::testing::Values(IncompleteCase{"OnlyInput", true, false, false, false, 1},
                                           IncompleteCase{"InputUnmarked", true, true, true, false, 1},
                                           IncompleteCase{"NothingMarked", false, false, false, false, 1},
                                           IncompleteCase{"Cancelled", true, true, false, true, 0},
                                           IncompleteCase{"CancelledWithOnlyInput", true, false, false, true, 1},
                                           IncompleteCase{"CancelledWithNothing", false, false, false, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// No cell is clicked: the path stored in the globals is complete by itself and is accepted as it
// is.
TEST_F(FrequencyCommandTest, PreviousPathIsOfferedAgain) {
  InFolder in("freqpath");
  g().FreqInputCell = {1, 1};
  g().FreqOutputCell = {2, 1};
  clickDraw();
  EXPECT_TRUE(ChooseTransferPath(*app).ok);
}

// Checks a full run: three plots, the device settings afterwards, the panel's closing values and
// the model file.
TEST_F(FrequencyCommandTest, RunsThePlotsAndWritesTheModel) {
  InFolder in("freqrun");
  markPath(1, 1, 2, 1);
  clickDraw();
  answerPanel("0.01", "10", "40");
  CountingPacing pacing(host);
  // The settings are read before the command, because the plots change font and line style on the
  // same device.
  const TextSettings textBefore = GetTextSettings(app->dev);
  int styleBefore, patternBefore, thicknessBefore;
  GetLineSettings(app->dev, styleBefore, patternBefore, thicknessBefore);
  FrequencyResponseCommand(*app, pacing);
  EXPECT_EQ(pacing.shown, 3);
  // The diagram is drawn again in the settings it had, not in the plots' axis font.
  const TextSettings textAfter = GetTextSettings(app->dev);
  EXPECT_EQ(textAfter.font, textBefore.font);
  EXPECT_EQ(textAfter.size, textBefore.size);
  EXPECT_EQ(textAfter.horizontal, textBefore.horizontal);
  EXPECT_EQ(textAfter.vertical, textBefore.vertical);
  int style, pattern, thickness;
  GetLineSettings(app->dev, style, pattern, thickness);
  EXPECT_EQ(style, styleBefore);
  EXPECT_EQ(thickness, thicknessBefore);
  EXPECT_EQ(app->analysis.PointCount, 40);
  // The caption ends with the number of the last point, right-aligned in six columns.
  EXPECT_EQ(host.panelLabels[PanelLabel::CurrentValuesCaption], "    40");
  EXPECT_FALSE(host.panelLabels[PanelLabel::G].empty());
  FrequencyModel model;
  ASSERT_TRUE(ReadModel((in.folder.path / kModelFileName).string(), AnalysisMode::Locus, model));
  // The model holds one block more than the two in the diagram, and its blocks are numbered from
  // 1, so index 3 is the last.
  EXPECT_EQ(model.BlockCount, 3);
  EXPECT_EQ(model.Blocks[3].Code, 118);  // the PT1 output is last
  EXPECT_FALSE(fs::exists(in.folder.path / "TAV_OK0.SCR"));
  if (const char* dir = std::getenv("TAVO_FREQ_PICTURES"))
    for (size_t i = 0; i < pacing.pictures.size(); ++i)
      pacing.pictures[i].save(QString::fromStdString(std::string(dir) + "/plot" + std::to_string(i) + ".png"));
  // Each plot paints black curve pixels.
  for (const QImage& picture : pacing.pictures) {
    // Every second pixel in both directions is looked at, about a quarter of the picture, which is
    // enough to tell a curve from an empty plot.
    int black = 0;
    for (int y = 0; y < picture.height(); y += 2)
      for (int x = 0; x < picture.width(); x += 2) black += (picture.pixel(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(black, 100);
  }
}

// A lower frequency of 0 and a count of 1 are refused, while the upper frequency of 10 is accepted
// and stays unmarked. The command does not end on the refusal but keeps the panel open, so a
// second answer completes the run.
TEST_F(FrequencyCommandTest, RedFieldsWaitForTheNextStart) {
  InFolder in("freqred");
  markPath(1, 1, 2, 1);
  clickDraw();
  answerPanel("0", "10", "1");
  // This step runs between the two answers, once the first start has been taken up, and checks
  // that nothing has been written yet.
  host.call([this] {
    EXPECT_TRUE(host.panelRed[PanelField::LowerFrequency]);
    EXPECT_FALSE(host.panelRed[PanelField::UpperFrequency]);
    EXPECT_TRUE(host.panelRed[PanelField::PointsPerAxis]);
    EXPECT_FALSE(fs::exists(kModelFileName));
  });
  answerPanel("0.1", "10", "2");
  CountingPacing pacing(host);
  FrequencyResponseCommand(*app, pacing);
  EXPECT_EQ(pacing.shown, 3);
  EXPECT_EQ(app->analysis.LocusLowerFreq, 0.1);
  EXPECT_TRUE(fs::exists(in.folder.path / kModelFileName));
}

// The two elements stand in row 3, away from the marked path in row 1. They still stop the
// command, so the whole diagram is examined and not just the path.
TEST_F(FrequencyCommandTest, UnrepresentableElementsAreEachReported) {
  InFolder in("freqbad");
  block(3, 3, KindTwoPoint);
  block(4, 3, KindBacklashLeft);
  markPath(1, 1, 2, 1);
  clickDraw();
  answerPanel("0.01", "10", "40");
  CountingPacing pacing(host);
  FrequencyResponseCommand(*app, pacing);
  // Each in an information window with OK, none in a box drawn on the screen.
  EXPECT_EQ(host.informationMessages, (std::vector<std::string>{kUnrepresentableMessage, kUnrepresentableMessage}));
  EXPECT_EQ(printedCount(kUnrepresentableMessage), 0);
  EXPECT_EQ(pacing.shown, 0);
  EXPECT_FALSE(fs::exists(in.folder.path / kModelFileName));
}

// Closing is queued for the moment the start button appears, so the command is then waiting in the
// panel. It must return without plotting or writing the model.
TEST_F(FrequencyCommandTest, ClosingTheWindowEndsThePanelWait) {
  InFolder in("freqclose");
  markPath(1, 1, 2, 1);
  clickDraw();
  host.until([this] { return host.panelStartVisible; });
  host.closeBox();
  CountingPacing pacing(host);
  FrequencyResponseCommand(*app, pacing);
  EXPECT_EQ(pacing.shown, 0);
  EXPECT_FALSE(fs::exists(in.folder.path / kModelFileName));
}

// With recording switched on, each of the three plots leaves its own script in the working folder.
TEST_F(FrequencyCommandTest, RecordingWritesTheThreeScripts) {
  InFolder in("freqrec");
  app->options.acadRecording = true;
  markPath(1, 1, 2, 1);
  clickDraw();
  answerPanel("0.01", "10", "20");
  CountingPacing pacing(host);
  FrequencyResponseCommand(*app, pacing);
  for (const char* name : {"TAV_OK0.SCR", "TAV_BA0.SCR", "TAV_BP0.SCR"}) {
    SCOPED_TRACE(name);
    // Stops the test when a file is missing, because file_size would throw on it.
    ASSERT_TRUE(fs::exists(in.folder.path / name));
    EXPECT_GT(fs::file_size(in.folder.path / name), 100u);
  }
}

// The panel's captions follow the frequency unit and the mode; the controls a mode does not read
// are hidden, whatever an earlier command showed.
struct PanelCase {
  // The expected captions depend on both the unit factor and the mode; the factor 1 goes with
  // "1/s" and with the word Kreisfrequenz.
  const char* name;
  AnalysisMode mode;
  float unitFactor;
  const char* title;
  const char* lower;
  const char* unit;
  const char* count;
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class PanelControlsTest : public FrequencyCommandTest, public ::testing::WithParamInterface<PanelCase> {};

// Calls ShowPanelControls directly, without the command, after putting the panel into a state that
// must be overwritten completely.
TEST_P(PanelControlsTest, CaptionsFollowUnitAndMode) {
  const PanelCase& c = GetParam();
  const bool surface = c.mode == AnalysisMode::Surface;
  // What a previous command of the other mode left on the panel.
  for (PanelLabel l : {PanelLabel::SigmaRange, PanelLabel::PoleMax, PanelLabel::Error1, PanelLabel::Title})
    host.settingsPanel().setLabelVisible(l, true);
  host.settingsPanel().setFieldVisible(PanelField::LeftSigma, true);
  // A red mark and old result texts stand for a refused entry and a finished run; both must be
  // gone afterwards.
  host.settingsPanel().setFieldRed(PanelField::LowerFrequency, true);
  host.settingsPanel().setLabel(PanelLabel::CurrentValuesCaption, "k = 20");
  host.settingsPanel().setLabel(PanelLabel::G, "|G| = 0.5");
  ShowPanelControls(host, c.mode, c.unitFactor);
  EXPECT_EQ(host.panelLabels[PanelLabel::CurrentValuesCaption], "");
  EXPECT_EQ(host.panelLabels[PanelLabel::G], "");
  EXPECT_EQ(host.panelLabels[PanelLabel::Title], c.title);
  EXPECT_EQ(host.panelLabels[PanelLabel::LowerFrequency], c.lower);
  EXPECT_EQ(host.panelLabels[PanelLabel::PointsPerAxis], c.count);
  // The unit is written into all four labels in both modes, including the sigma labels that the
  // locus mode hides.
  for (PanelLabel l : {PanelLabel::LowerFrequencyUnit, PanelLabel::UpperFrequencyUnit, PanelLabel::LeftSigmaUnit,
                       PanelLabel::RightSigmaUnit})
    EXPECT_EQ(host.panelLabels[l], c.unit);
  for (PanelLabel l : {PanelLabel::Title, PanelLabel::JOmegaRange, PanelLabel::LowerFrequency,
                       PanelLabel::LowerFrequencyUnit, PanelLabel::UpperFrequency, PanelLabel::UpperFrequencyUnit,
                       PanelLabel::PointsPerAxis})
    EXPECT_TRUE(host.panelLabelVisible[l]) << static_cast<int>(l);
  // The sigma and pole controls are shown for the surface only, so one comparison covers both
  // modes.
  for (PanelLabel l : {PanelLabel::SigmaRange, PanelLabel::LeftSigma, PanelLabel::LeftSigmaUnit,
                       PanelLabel::RightSigma, PanelLabel::RightSigmaUnit, PanelLabel::PoleMax})
    EXPECT_EQ(host.panelLabelVisible[l], surface) << static_cast<int>(l);
  // This label was made visible above, so the check proves that it is actively hidden in both
  // modes.
  EXPECT_FALSE(host.panelLabelVisible[PanelLabel::Error1]);
  EXPECT_EQ(host.panelFieldVisible[PanelField::LeftSigma], surface);
  EXPECT_EQ(host.panelFieldVisible[PanelField::PoleMax], surface);
  EXPECT_TRUE(host.panelFieldVisible[PanelField::PointsPerAxis]);
  EXPECT_FALSE(host.panelRed[PanelField::LowerFrequency]);
}

// Both modes are combined with both units, which gives four cases. The title depends on the mode
// and the other captions on the unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelControlsTest,
    ::testing::Values(PanelCase{"LocusHz", AnalysisMode::Locus, 6.2831855f,
                                "Ortskurve des Frequenzgangs und Bode-Diagramm", "Untere Frequenz:", "Hz",
                                "Anzahl der St\xFCtzstellen je Achse:"},
                      PanelCase{"LocusRad", AnalysisMode::Locus, 1.0f, "Ortskurve des Frequenzgangs und Bode-Diagramm",
                                "Untere Kreisfrequenz:", "1/s", "Anzahl der St\xFCtzstellen je Achse:"},
                      PanelCase{"SurfaceHz", AnalysisMode::Surface, 6.2831855f, "3D-Darstellung von  |G(s + jw)|",
                                "Untere Frequenz:", "Hz", "Anzahl der St\xFCtzstellen je Achse:"},
                      PanelCase{"SurfaceRad", AnalysisMode::Surface, 1.0f, "3D-Darstellung von  |G(s + jw)|",
                                "Untere Kreisfrequenz:", "1/s", "Anzahl der St\xFCtzstellen je Achse:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The command shows the captions of the unit chosen in the options before the start button waits.
TEST_F(FrequencyCommandTest, PanelShowsTheCaptionsOfTheChosenUnit) {
  InFolder in("frequnit");
  app->options.FrequencyUnitFactor = 1.0f;
  markPath(1, 1, 2, 1);
  clickDraw();
  // Waits for the same state as answerPanel but does not press start, so the untouched panel can
  // be examined.
  host.until([this] { return host.panelStartVisible && host.panelFieldVisible[PanelField::PointsPerAxis]; });
  host.call([this] {
    EXPECT_EQ(host.panelLabels[PanelLabel::JOmegaRange], "Kreisfrequenzbereich f\xFCr j*Omega in 1/s");
    EXPECT_EQ(host.panelLabels[PanelLabel::UpperFrequency], "Obere Kreisfrequenz:");
    EXPECT_TRUE(host.panelLabelVisible[PanelLabel::UpperFrequencyUnit]);
    EXPECT_FALSE(host.panelLabelVisible[PanelLabel::LeftSigma]);
    EXPECT_FALSE(host.panelFieldVisible[PanelField::RightSigma]);
    // The field already holds a value before anything is typed, with a leading blank as the number
    // format writes it.
    EXPECT_EQ(host.panelTexts[PanelField::LowerFrequency], " 0.01");
  });
  // The start is never requested here, so closing the window is what lets the command return.
  host.closeBox();
  CountingPacing pacing(host);
  FrequencyResponseCommand(*app, pacing);
  EXPECT_EQ(pacing.shown, 0);
}

}  // namespace
}  // namespace tavo
