// The viewer's parameter dialog and its one-line editor on the scripted host.
#include "screens/surface_dialog.h"
#include "screens/surface_viewer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/screens_fixture.h"

namespace tavo {
namespace {

constexpr int kGap = ScriptedHost::kKeystrokeGap;

// A script step: a character, or a key that types nothing (Home, arrows, ...).
struct Stroke {
  char c = 0;
  uint8_t hostKey = 0;
};
Stroke K(uint8_t hostKey) { return Stroke{0, hostKey}; }

struct SurfaceDialogTest : ScreensFixture {
  void strokes(const std::vector<Stroke>& list) {
    host.idle(2);
    for (const Stroke& s : list) {
      if (s.hostKey) host.key(s.hostKey);
      else host.typeChar(s.c).idle(kGap);
    }
  }
  void typed(const std::string& text) {
    std::vector<Stroke> list;
    for (char c : text) list.push_back(Stroke{c, 0});
    strokes(list);
  }
  int bells() const {
    int n = 0;
    for (char c : host.console) n += c == '\a';
    return n;
  }
  EditField field() const {
    EditField f;
    f.x = 100;
    f.y = 100;
    return f;
  }
};

struct EditCase {
  const char* name;
  const char* old;
  std::vector<Stroke> keys;
  const char* want;
  FieldEnd end;
};

// The first printable character replaces the old text, whatever keys came before it; the keys
// after it edit what it started.
const std::vector<EditCase> kEditCases = {
    {"first character replaces the old text", "25", {{'7'}, {'\r'}}, "7", FieldEnd::Return},
    {"Home before it does not keep the old text", "25", {K(HostKey::Home), {'1'}, {'\r'}}, "1", FieldEnd::Return},
    {"nor does the left arrow", "12", {K(HostKey::Left), {'x'}, {'\r'}}, "x", FieldEnd::Return},
    {"nor End after Home", "12", {K(HostKey::Home), K(HostKey::End), {'3'}, {'\r'}}, "3", FieldEnd::Return},
    {"nor Backspace", "1234", {{'\b'}, {'9'}, {'\r'}}, "9", FieldEnd::Return},
    {"insert until the width is full", "12", {{'3'}, {'4'}, {'5'}, {'6'}, {'7'}, {'\r'}}, "3456", FieldEnd::Return},
    {"left arrow after typing, then inserted before", "12", {{'3'}, {'4'}, K(HostKey::Left), {'x'}, {'\r'}}, "3x4",
     FieldEnd::Return},
    {"End after Home after typing", "12", {{'3'}, {'4'}, K(HostKey::Home), K(HostKey::End), {'5'}, {'\r'}}, "345",
     FieldEnd::Return},
    {"Insert toggles to overwrite", "7",
     {{'1'}, {'2'}, {'3'}, {'4'}, K(HostKey::Home), K(HostKey::Insert), {'9'}, {'8'}, {'\r'}}, "9834",
     FieldEnd::Return},
    {"Delete under the cursor", "1234", {K(HostKey::Home), K(HostKey::Delete), {'\r'}}, "234", FieldEnd::Return},
    {"Backspace before the cursor", "1234", {{'\b'}, {'\b'}, {'\r'}}, "12", FieldEnd::Return},
    {"right at the end adds a blank", "9", {{'1'}, {'2'}, K(HostKey::Right), {'3'}, {'\r'}}, "12 3", FieldEnd::Return},
    {"a full field takes no more", "9", {{'1'}, {'2'}, {'3'}, {'4'}, {'5'}, {'\r'}}, "1234", FieldEnd::Return},
    {"Esc restores the old text", "25", {{'7'}, {'\b'}, {27}}, "25", FieldEnd::Escape},
    {"Esc after an arrow restores it too", "25", {K(HostKey::Home), {'7'}, {27}}, "25", FieldEnd::Escape},
};

TEST_F(SurfaceDialogTest, EditTextKeys) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    strokes(c.keys);
    std::string text = c.old;
    EXPECT_EQ(EditText(app->dev, field(), text), c.end);
    EXPECT_EQ(text, c.want);
    ASSERT_LE(host.pending(), 2u);  // at most the last key's release and the pause after it
  }
}

TEST_F(SurfaceDialogTest, CloseRequestEndsTheField) {
  host.idle(2).closeBox();
  std::string text = "25";
  EXPECT_EQ(EditText(app->dev, field(), text), FieldEnd::Closed);
  int32_t n = 25;
  EXPECT_FALSE(EditNumber(app->dev, field(), n, 2, 100));
  EXPECT_EQ(n, 25);
}

TEST_F(SurfaceDialogTest, CurveCountRefusesOutsideTwoToHundredWithTheBell) {
  typed("150\r1\r2\r");
  int32_t n = 25;
  ASSERT_TRUE(EditNumber(app->dev, field(), n, kDialogLeastCurves, kDialogMostCurves));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(bells(), 2);
}

TEST_F(SurfaceDialogTest, RealFieldsConvertWithBlanksDroppedAndRefuseText) {
  typed("x\r-1 1\r 2.5\r");
  long double v = -4;
  ASSERT_TRUE(EditReal(app->dev, field(), v, kDialogLeastEnd, kDialogMostEnd));
  EXPECT_EQ(bells(), 2);  // "x" and -11 (blanks dropped) are refused
  EXPECT_EQ(v, 2.5L);
}

TEST_F(SurfaceDialogTest, EscKeepsTheValue) {
  typed("7\x1b");
  int32_t n = 25;
  ASSERT_TRUE(EditNumber(app->dev, field(), n, 2, 100));
  EXPECT_EQ(n, 25);
  EXPECT_EQ(bells(), 0);
}

TEST(SurfaceDialogText, FieldTextFitsTheWidth) {
  EXPECT_EQ(FieldText(-4, 4), "-4");
  EXPECT_EQ(FieldText(0.25L, 4), "0.25");
  EXPECT_EQ(FieldText(-0.25L, 4), "-0.2");
  EXPECT_EQ(FieldText(-0.0L, 4), "0");
  EXPECT_EQ(FieldText(10, 4), "10");
}

struct DialogCase {
  const char* name;
  const char* keys;
  int bells;
  SurfaceGridParameters want;
};

// The grid before: n 25, sigma -4..0, frequency 0..4.
const DialogCase kDialogCases[] = {
    {"Esc everywhere keeps all", "\x1b\x1b\x1b\x1b\x1b", 0, {25, -4, 0, 0, 4}},
    {"new values", "40\r-2\r1\r0.5\r3\r", 0, {40, -2, 1, 0.5L, 3}},
    {"reversed ends are swapped", "\x1b\x1b-5\r\x1b\x1b", 0, {25, -5, -4, 0, 4}},
    {"an end equal to the first is refused", "\x1b\x1b-4\r1\r\x1b\x1b", 1, {25, -4, 1, 0, 4}},
    {"ends left equal fall back to the old pair", "\x1b" "0\r\x1b\x1b\x1b", 0, {25, -4, 0, 0, 4}},
    {"out of range ends ring", "\x1b" "11\r-10\r\x1b\x1b\x1b", 1, {25, -10, 0, 0, 4}},
};

TEST_F(SurfaceDialogTest, DialogEditsTheGridAndComputesItAnew) {
  for (const DialogCase& c : kDialogCases) {
    SCOPED_TRACE(c.name);
    host.console.clear();
    SurfaceScene scene;
    SurfaceGridParameters grid;
    grid.n = 25;
    QImage before = screen();
    int computed = 0;
    typed(c.keys);
    const bool open = RunSurfaceParameterDialog(*app, scene, grid, [&](const SurfaceGridParameters& g, SurfaceScene& s) {
      ++computed;
      s.n = g.n;
      // The box is still up, its wait line written in black inside it.
      const QImage shown = screen();
      if (const char* dir = std::getenv("TAVO_SURFACE_PICTURES")) shown.save(QString(dir) + "/dialog.png");
      const int32_t x1 = 256;  // round(1023 / 2) - round(1023 / 4)
      EXPECT_EQ(IndexOfColor(shown.pixel(x1 + 4, 40) & 0xFFFFFF), 7);
      int black = 0;
      for (int y = 20 + 5 + 150; y < 20 + 5 + 162; ++y)
        for (int x = x1 + 5; x < x1 + 200; ++x) black += (shown.pixel(x, y) & 0xFFFFFF) == 0;
      EXPECT_GT(black, 20);
      return true;
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(scene.n, c.want.n);
    EXPECT_EQ(grid.n, c.want.n);
    EXPECT_EQ(grid.x1, c.want.x1);
    EXPECT_EQ(grid.x2, c.want.x2);
    EXPECT_EQ(grid.y1, c.want.y1);
    EXPECT_EQ(grid.y2, c.want.y2);
    EXPECT_EQ(bells(), c.bells);
    // The screen under the box is back.
    EXPECT_TRUE(screen() == before);
  }
}

TEST_F(SurfaceDialogTest, ViewerOpensTheDialogWithLowerCaseP) {
  SurfaceScene scene;
  SetUpView(scene.view, -4, 0, 0, 4, MaxX(app->dev), MaxY(app->dev));
  scene.grid.binaryPath = "missing-grid-file";
  SurfaceGridParameters grid;
  int computed = 0;
  typed("P");  // upper case: nothing
  typed("p2\r\x1b\x1b\x1b\x1b");
  typed("\x1b");
  RunSurfaceViewer(*app, scene, grid, [&](const SurfaceGridParameters& g, SurfaceScene&) {
    ++computed;
    EXPECT_EQ(g.n, 2);
    return true;
  });
  EXPECT_EQ(computed, 1);
  EXPECT_EQ(grid.n, 2);
  EXPECT_LE(host.pending(), 2u);
}

}  // namespace
}  // namespace tavo
