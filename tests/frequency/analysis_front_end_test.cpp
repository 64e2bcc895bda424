/*
 * Checks the way from a diagram to the frequency analysis and its files. HandOverModel turns
 * diagram text into the model built, writes that to files.model and fills evaluated from the file;
 * ComputeSurfaceFiles then makes the grid files from evaluated. The transfer functions carry the
 * diagram text itself through a temporary file. Failures show twice, in the return value and as a
 * note passed to the callback, and Notes collects these in order. The paths in files point into
 * the test folder.
 */
#include "frequency/analysis_front_end.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frequency/frequency_fixture.h"
#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

// Every note the front end gives, in order.
struct Notes {
  std::vector<std::pair<AnalysisNote, std::string>> said;
  // The returned function holds this pointer, so the Notes object must outlive it and stay in
  // place.
  AnalysisReportFn fn() {
    return [this](AnalysisNote note, const std::string& text) { said.emplace_back(note, text); };
  }
};

struct FrontEnd : ::testing::Test {
  TestFolder folder{"front_end"};
  AnalysisFiles files;
  // Two separate models, so that evaluated can be compared with built after the trip through the
  // file.
  std::unique_ptr<FrequencyModel> built = std::make_unique<FrequencyModel>();
  std::unique_ptr<FrequencyModel> evaluated = std::make_unique<FrequencyModel>();
  Notes notes;
  void SetUp() override {
    files.transferDiagram = (folder.path / "tmp.dwk").string();
    files.model = (folder.path / "frequ.dat").string();
    files.surfaceBinary = (folder.path / "3DDATEN.DPL").string();
    files.surfaceText = (folder.path / "3D_dat.txt").string();
    ClearModel(*built);
    // The ranges are set after ClearModel, so that clearing cannot undo them. They come from the
    // panel in the program's use, not from the diagram text.
    built->StartFrequency = 0.1;
    built->EndFrequency = 10;
    built->SigmaLeft = -2;
    built->SigmaRight = 0;
  }
  // P (1,1) -> PT1 (2,1), optionally with an element that has no frequency response.
  std::string diagram(int extraKind = KindNone) {
    DiagramSketch d;
    d.element(1, 1, KindP, 2).element(2, 1, KindPT1, 1, 3).connect(1, 1, 2, 1);
    // The extra element is connected to nothing: its mere presence in the diagram is enough for a
    // refusal.
    if (extraKind != KindNone) d.element(5, 5, extraKind);
    return d.text({1, 1}, {2, 1});
  }
};

TEST_F(FrontEnd, TheModelGoesThroughFrequDatAndComesBackAsWritten) {
  for (AnalysisMode mode : {AnalysisMode::Locus, AnalysisMode::Surface}) {
    notes.said.clear();
    // Emptied before each mode, so that nothing from the mode before can pass for a value read
    // from the file.
    ClearModel(*evaluated);
    EXPECT_EQ(HandOverModel(diagram(), {1, 1}, {2, 1}, mode, *built, *evaluated, notes.fn(), files), HandOver::Ready);
    EXPECT_TRUE(notes.said.empty());
    const std::string written = ReadFileBytes(files.model);
    EXPECT_EQ(written, FormatModelFile(*built, mode));
    // Writing the model that was read must give the same bytes again, which shows that the file
    // loses nothing the format holds.
    EXPECT_EQ(FormatModelFile(*evaluated, mode), written);
    EXPECT_EQ(evaluated->BlockCount, 3);  // the input block, P and the PT1
  }
}

// Each case expects exactly one note. A refusal concerns an element in the diagram, a failure the
// file, and the two differ in both the result and the note.
TEST_F(FrontEnd, RefusalsAndFailuresAreReportedInGermanAndStopTheHandOver) {
  struct Case {
    const char* what;
    int extraKind;
    bool unwritableModel;
    HandOver result;
    AnalysisNote note;
    std::string text;  // the text, or its beginning before the reason
  };
  const Case cases[] = {
      {"two-point controller", KindTwoPoint, false, HandOver::Refused, AnalysisNote::ModelRefused,
       kUnrepresentableMessage},
      {"backlash", KindBacklashLeft, false, HandOver::Refused, AnalysisNote::ModelRefused, kUnrepresentableMessage},
      {"frequ.dat in a missing folder", KindNone, true, HandOver::Failed, AnalysisNote::ModelNotWritten,
       "frequ.dat nicht schreibbar (In "},
  };
  for (const Case& c : cases) {
    notes.said.clear();
    AnalysisFiles where = files;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    if (c.unwritableModel) where.model = (folder.path / "missing" / "frequ.dat").string();
    ClearModel(*built);
    EXPECT_EQ(HandOverModel(diagram(c.extraKind), {1, 1}, {2, 1}, AnalysisMode::Locus, *built, *evaluated,
                            notes.fn(), where),
              c.result)
        << c.what;
    ASSERT_EQ(notes.said.size(), 1u) << c.what;
    EXPECT_EQ(notes.said[0].first, c.note) << c.what;
    // Only the beginning is compared, because the reason in brackets after it depends on the
    // system.
    EXPECT_EQ(notes.said[0].second.substr(0, c.text.size()), c.text) << notes.said[0].second;
    EXPECT_FALSE(fs::exists(files.model)) << c.what;
  }
}

TEST_F(FrontEnd, TheTemporaryDiagramIsReadBackOrReportedWithThePanelCaption) {
  std::string text = "stale";
  // Nothing has been written through this object yet, so the first read has to fail and give the
  // note.
  TransferDiagramFile written;
  EXPECT_FALSE(ReadTransferDiagram(written, text, notes.fn()));
  ASSERT_EQ(notes.said.size(), 1u);
  EXPECT_EQ(notes.said[0].first, AnalysisNote::TransferFileMissing);
  EXPECT_EQ(notes.said[0].second, "Fehler! TMK.dwk  existiert nicht!");

  DiagramSketch d;
  d.element(1, 1, KindP, 2).element(2, 1, KindPT1, 1, 3).connect(1, 1, 2, 1);
  const std::string expected = d.text({1, 1}, {2, 1});
  std::string error;
  // Fills written, which the read below gets in place of a path; that ties the read to this run's
  // own text.
  ASSERT_TRUE(WriteTransferDiagram(*d.g, files, written, error)) << error;
  // Another run puts its own diagram under the name: this run reads what it wrote.
  ASSERT_TRUE(WriteWholeFile(files.transferDiagram, "fremd", error)) << error;
  notes.said.clear();
  EXPECT_TRUE(ReadTransferDiagram(written, text, notes.fn()));
  EXPECT_EQ(text, expected);
  EXPECT_TRUE(notes.said.empty());
}

// Runs on the evaluated model, so a hand-over has to succeed first. The request takes sigma as x
// and the frequency as y, both from that model's ranges.
TEST_F(FrontEnd, TheSurfaceFilesAreWrittenNormalizedOrTheFailureIsReported) {
  ASSERT_EQ(HandOverModel(diagram(), {1, 1}, {2, 1}, AnalysisMode::Surface, *built, *evaluated, notes.fn(), files),
            HandOver::Ready);
  SurfaceGridRequest request;
  request.x1 = evaluated->SigmaLeft;
  request.x2 = evaluated->SigmaRight;
  request.y1 = evaluated->StartFrequency;
  request.y2 = evaluated->EndFrequency;
  request.n = 5;
  request.unitFactor = 1.0f;
  request.poleLimit = 2.0L;
  SurfaceGridFiles grid;
  HeightRange heights;
  ASSERT_TRUE(ComputeSurfaceFiles(*evaluated, request, grid, heights, nullptr, notes.fn(), files));
  EXPECT_TRUE(notes.said.empty());
  EXPECT_EQ(grid.binaryPath, files.surfaceBinary);
  // n = 5 gives 5 times 5 = 25 records, and the file holds nothing besides them.
  EXPECT_EQ(fs::file_size(files.surfaceBinary), 25u * kSurfaceRecordSize);
  EXPECT_TRUE(fs::exists(files.surfaceText));
  EXPECT_LT(heights.zMin, heights.zMax);
  SurfacePointFile points;
  std::string error;
  ASSERT_TRUE(OpenSurfacePoints(points, grid, 5, error)) << error;
  // Both grid indices start at 1. Each height read back lies between 0 and 1, whatever range
  // heights reports.
  for (int32_t i = 1; i <= 5; ++i)
    for (int32_t j = 1; j <= 5; ++j) {
      const SurfaceRecord p = ReadSurfacePoint(points, i, j);
      EXPECT_GE(p.z, 0);
      EXPECT_LE(p.z, 1);
    }

  AnalysisFiles nowhere = files;
  // Only the binary file is moved out of reach; the text file could still be written, yet the
  // whole call has to fail.
  nowhere.surfaceBinary = (folder.path / "missing" / "3DDATEN.DPL").string();
  EXPECT_FALSE(ComputeSurfaceFiles(*evaluated, request, grid, heights, nullptr, notes.fn(), nowhere));
  // One note in all: the successful run above left the list empty.
  ASSERT_EQ(notes.said.size(), 1u);
  EXPECT_EQ(notes.said[0].first, AnalysisNote::GridFailed);
  EXPECT_EQ(notes.said[0].second.rfind("Gitter nicht schreibbar (In ", 0), 0u) << notes.said[0].second;
}

}  // namespace
}  // namespace tavo
