/*
 * Checks how the parameters of a block or source reach the parameter window and how the answer
 * gets back into the cell. A test fills one cell and makes it current, queues a ParamAnswer on
 * host, calls ShowElementDialog or ShowSourceDialog, and then compares the recorded request and
 * the cell. The fixture returns references into app->diagram, so they show what the dialog wrote.
 * Where no window may open, no answer is queued and paramRequests has to stay empty.
 */
#include "editor/param_dialog.h"

#include <gtest/gtest.h>

#include "support/shell_fixture.h"

namespace tavo {
namespace {

struct ParamDialogTest : ShellFixture {
  // CurrentCell must be set because the dialog functions take no position. 11, 22 and 33 differ
  // from the typed 1, 2 and 3, so an untouched parameter is recognisable. Each call refills the
  // same cell.
  ElementCell& block(int kind) {
    app->diagram.CurrentCell = {3, 4};
    ElementCell& c = Element(app->diagram, 3, 4);
    c.kind = static_cast<uint8_t>(kind);
    c.param1 = 11;
    c.param2 = 22;
    c.param3 = 33;
    c.label = "alt";
    return c;
  }
  // p1 can be chosen because for a step source param1 is the number of the step, not a value to
  // edit.
  SignalCell& source(int kind, double p1 = 11) {
    app->diagram.CurrentCell = {2, 5};
    SignalCell& s = Signal(app->diagram, 2, 5);
    s.kind = static_cast<uint8_t>(kind);
    s.param1 = p1;
    s.param2 = 22;
    s.param3 = 33;
    return s;
  }
  // Fills all three fields, even those the window hides, so the mapping test also shows that text
  // for a hidden field is ignored.
  static ParamAnswer typeAll(bool ok = true) {
    ParamAnswer a;
    a.typed = {std::string("1"), std::string("2"), std::string("3")};
    a.ok = ok;
    return a;
  }
};

TEST_F(ParamDialogTest, Pt1ShowsTwoFieldsWithTheirValues) {
  ElementCell& c = block(KindPT1);
  c.param1 = 1.0;
  c.param2 = 12345.0;
  host.answerParams(ParamAnswer{});
  ShowElementDialog(*app);
  ASSERT_EQ(host.paramRequests.size(), 1u);
  const ParamWindowRequest& r = host.paramRequests[0];
  EXPECT_EQ(r.title, "PT1-Glied");
  EXPECT_EQ(r.labels[0], "Zeitkonstante T");
  EXPECT_EQ(r.labels[1], "\xDC" "bertragungsbeiwert KP");
  EXPECT_EQ(r.shown[0], "  1.0000000000");
  // Large values are shown with a separate power of ten: 12345 is 12.345 times 10 to the 3rd. The
  // 1.0 above needs none.
  EXPECT_EQ(r.shown[1], " 12.3450000000 E3");
  EXPECT_TRUE(r.fieldVisible[1]);
  EXPECT_FALSE(r.fieldVisible[2]);
  EXPECT_EQ(r.shown[2], "");
  EXPECT_EQ(r.designation, "alt");
}

// Field i of the window edits the parameter targets[i] (0: hidden); typing 1, 2, 3 into the three
// fields shows which parameter each one reaches.
struct MappingCase {
  int kind;
  bool element;
  // The values of param1 to param3 after OK, starting from 11, 22 and 33.
  std::array<double, 3> after;
};

// KindP has one field, so only param1 becomes 1. KindBandStop shifts the fields by one: the typed
// 1 and 2 land in param2 and param3, and param1 keeps its 11.
TEST_F(ParamDialogTest, EveryKindWritesItsFieldsIntoTheNamedParameters) {
  const MappingCase cases[] = {
      {KindPT1, true, {1, 2, 33}},         {KindP, true, {1, 22, 33}},
      {KindI, true, {1, 22, 33}},          {KindDeadTime, true, {1, 22, 33}},
      {KindD, true, {1, 22, 33}},          {KindPNoGuard, true, {1, 22, 33}},
      {KindPID, true, {1, 2, 3}},          {KindSampleHold, true, {1, 2, 33}},
      {KindILimited, true, {1, 2, 3}},     {KindPI, true, {1, 2, 33}},
      {KindPD, true, {1, 2, 33}},          {KindTwoPoint, true, {1, 22, 33}},
      {KindBandPass, true, {1, 2, 3}},     {KindBandStop, true, {11, 1, 2}},
      {KindBacklashLeft, true, {1, 22, 33}}, {KindBacklashRight, true, {1, 22, 33}},
      {SignalRamp, false, {1, 2, 3}},      {SignalSine, false, {1, 22, 33}},
      {SignalRectangle, false, {1, 2, 33}}, {SignalRandom, false, {1, 22, 33}},
      {SignalImpulse, false, {1, 2, 33}},  {SignalExternal, false, {1, 22, 33}},
  };
  for (const MappingCase& c : cases) {
    host.answerParams(typeAll());
    std::array<double, 3> got;
    if (c.element) {
      ElementCell& b = block(c.kind);
      ShowElementDialog(*app);
      got = {b.param1, b.param2, b.param3};
    } else {
      SignalCell& s = source(c.kind);
      ShowSourceDialog(*app);
      got = {s.param1, s.param2, s.param3};
    }
    EXPECT_EQ(got, c.after) << "kind " << c.kind << (c.element ? " block" : " source");
  }
}

TEST_F(ParamDialogTest, BandStopHidesParam1AndEditsCentreAndBandwidth) {
  block(KindBandStop);
  host.answerParams(ParamAnswer{});
  ShowElementDialog(*app);
  const ParamWindowRequest& r = host.paramRequests.at(0);
  EXPECT_EQ(r.labels[0], "Mittenfrequenz in Hz");
  // 22 is param2 and 33 below is param3, so the request already uses the shifted order in which
  // the answer is written back.
  EXPECT_EQ(r.values[0], 22);
  EXPECT_EQ(r.labels[1], "Bandbreite in Hz");
  EXPECT_EQ(r.values[1], 33);
  EXPECT_FALSE(r.fieldVisible[2]);
}

// The answer carries three numbers and a new designation, but ok is false, so none of the four may
// reach the cell.
TEST_F(ParamDialogTest, CancelAfterTypingLeavesTheCellUnchanged) {
  ElementCell& c = block(KindPID);
  ParamAnswer a = typeAll(false);
  a.designation = "neu";
  host.answerParams(a);
  ShowElementDialog(*app);
  EXPECT_EQ(c.param1, 11);
  EXPECT_EQ(c.param2, 22);
  EXPECT_EQ(c.param3, 33);
  EXPECT_EQ(c.label, "alt");
}

TEST_F(ParamDialogTest, OkWithoutTypingKeepsTheValuesAndTakesTheDesignation) {
  ElementCell& c = block(KindPT1);
  ParamAnswer a;
  a.designation = "Temperatur im Kessel mit langem Namen";
  host.answerParams(a);
  ShowElementDialog(*app);
  EXPECT_EQ(c.param1, 11);
  EXPECT_EQ(c.param2, 22);
  // The designation is cut to 30 characters: of the 37 given, "Temperatur im Kessel mit lange"
  // remains.
  EXPECT_EQ(c.label, std::string("Temperatur im Kessel mit langem Namen").substr(0, 30));
}

// param1 = 3 selects entry 3 of StepAmplitudeTable. The window shows the 1.0 from the table, not
// the 22 in param2; after OK the 2.5 stands in both, and the step number stays 3.
TEST_F(ParamDialogTest, StepDialogEditsItsAmplitudeAndCopiesItIntoParam2) {
  SignalCell& s = source(SignalStep, 3.0);
  app->diagram.StepAmplitudeTable[3] = 1.0;
  ParamAnswer a;
  a.typed[0] = "2.5";
  host.answerParams(a);
  ShowSourceDialog(*app);
  const ParamWindowRequest& r = host.paramRequests.at(0);
  EXPECT_EQ(r.title, "Sprungsignal 3");
  EXPECT_EQ(r.labels[0], "Sprungamplitude");
  EXPECT_EQ(r.values[0], 1.0);
  EXPECT_FALSE(r.fieldVisible[1]);
  EXPECT_EQ(app->diagram.StepAmplitudeTable[3], 2.5);
  EXPECT_EQ(s.param2, 2.5);
  EXPECT_EQ(s.param1, 3.0);
}

// 1e300 fits no integer type, and converting it to one is undefined in C++, so the range has to be
// checked on the double before it becomes an index.
TEST_F(ParamDialogTest, StepNumberOutsideTheTableOpensNothing) {
  for (double n : {0.0, 26.0, -1.0, 1e300}) {
    SignalCell& s = source(SignalStep, n);
    const auto table = app->diagram.StepAmplitudeTable;
    ShowSourceDialog(*app);  // a dialog would find no scripted answer
    EXPECT_EQ(app->diagram.StepAmplitudeTable, table);
    EXPECT_EQ(s.param2, 22);
  }
  EXPECT_TRUE(host.paramRequests.empty());
}

// These kinds return without a window, even though the cells hold parameters and the block a
// label; those must stay as they are.
TEST_F(ParamDialogTest, ConvertersAndEmptyCellsHaveNoDialog) {
  ElementCell& da = block(KindDA);
  da.param1 = 2;
  ShowElementDialog(*app);
  EXPECT_EQ(da.param1, 2);
  EXPECT_EQ(da.label, "alt");
  SignalCell& ad = source(SignalAD, 4);
  ShowSourceDialog(*app);
  EXPECT_EQ(ad.param1, 4);
  block(KindNone);
  ShowElementDialog(*app);
  EXPECT_TRUE(host.paramRequests.empty());
}

// Sources have no designation to keep: the window is given an empty one, and what the user enters
// there is dropped while the parameters stay.
TEST_F(ParamDialogTest, SourceDesignationIsNotStored) {
  SignalCell& s = source(SignalSine);
  ParamAnswer a;
  a.designation = "Sinus";
  host.answerParams(a);
  ShowSourceDialog(*app);
  EXPECT_EQ(host.paramRequests.at(0).designation, "");
  EXPECT_EQ(s.param1, 11);
}

}  // namespace
}  // namespace tavo
