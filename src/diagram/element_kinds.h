// The codes of the element kinds and their facts in one table: its name in the file, its title in messages, how
// many blocks of it one run can hold and the line the limit box shows. The run's state tables take
// their capacities from here.
#pragma once

#include <cstdint>

namespace tavo {

constexpr int kDaChannels = 4;

// Element type codes; 0 is an empty cell, 105 does not exist.
enum ElementKind : uint8_t {
  KindNone = 0,
  KindPT1 = 1,
  KindP = 2,
  KindI = 3,
  KindDeadTime = 4,
  KindD = 5,
  KindPNoGuard = 6,
  KindPID = 7,
  KindSampleHold = 8,
  KindDA = 9,
  KindILimited = 10,
  KindPI = 101,
  KindPD = 102,
  KindTwoPoint = 103,
  KindBandPass = 104,
  KindBandStop = 106,
  KindBacklashLeft = 107,
  KindBacklashRight = 108,
};

struct ElementKindFacts {
  uint8_t code;
  const char* fileName;   // the label of its element line in a .dwk file
  const char* title;      // in the refusal of parameters that cannot be run
  int32_t limit;          // blocks of the kind in one run
  const char* limitLine;  // "zu viele ..." in the limit box
  double defaults[3];     // param1..param3 of a newly placed block
  int32_t defaultSteps2;  // when not 0, param2 starts as this many iteration intervals instead
};

// Windows-1252: \xDF sharp s, \xE4 a-umlaut. A D/A block starts with 300 until the first free
// channel number replaces it.
inline constexpr ElementKindFacts kElementKinds[] = {
    {KindPT1, "PT1", "PT1-Glied", 25, "zu viele pt1-Glieder", {1.0, 1.0, 0}, 0},
    {KindP, "PT0", "P-Glied", 25, "zu viele P-Glieder ", {1.0, 0, 0}, 0},
    {KindI, "I", "I-Glied", 100, "zu viele I-Glieder ", {6.0, 0, 0}, 0},
    {KindDeadTime, "Totzeit", "Totzeit-Glied", 3, "zu viele Totzeit-Glieder ", {1.0, 0, 0}, 0},
    {KindD, "D", "D-Glied", 40, "zu viele D-Glieder ", {1.0, 0, 0}, 0},
    // The state tables of P without guard and of the backlash kinds are as small as the others'; without
    // a limit they would overflow, so they get a limit line of their own.
    {KindPNoGuard, "PT0 o.Verz.", "P-Glied o.Verz.", 100, "zu viele P-Glieder o.Verz.", {1.0, 0, 0}, 0},
    {KindPID, "PID", "PID-Regler", 4, "zu viele PID-Regler ", {1.0, 1.0, 4.0}, 0},
    {KindSampleHold, "Abt.-Haltegl.", "Abtast-Halteglied", 50, "zu viele Abtast-Halteglieder", {0.5, 0, 0}, 10},
    {KindDA, "DA-Wandler", "DA-Wandler", kDaChannels, "zu viele DA-Wandler-Glieder", {300, 0, 0}, 0},
    {KindILimited, "I mit Grenze", "I-Glied mit Grenze", 20, "zu viele I-Glieder mit Grenze", {6.0, 1.0, -1.0}, 0},
    {KindPI, "PI", "PI-Regler", 10, "zu viele PI-Regler ", {1.0, 6.0, 0}, 0},
    {KindPD, "PD", "PD-Regler", 10, "zu viele PD-Regler ", {1.0, 1.0, 0}, 0},
    {KindTwoPoint, "Zweipkt.", "Zweipunktregler", 4, "zu viele Zweipunkt-Regler ", {10.0, 0, 0}, 0},
    {KindBandPass, "Bandpa\xDF", "Bandpa\xDF", 50, "zu viele Bandp\xE4sse ", {1.0, 1.0, 1.0}, 0},
    {KindBandStop, "Bandsperre", "Bandsperre", 50, "zu viele Bandsperren", {1.0, 1.0, 0.2}, 0},
    {KindBacklashLeft, "Lose links", "Lose links", 8, "zu viele Lose-links-Glieder", {-0.5, 0, 0}, 0},
    {KindBacklashRight, "Lose rechts", "Lose rechts", 8, "zu viele Lose-rechts-Glieder", {0.5, 0, 0}, 0},
};
static_assert(sizeof kElementKinds / sizeof kElementKinds[0] == 17, "one row per element kind");

// The row of a kind, null for codes that are no element kind.
constexpr const ElementKindFacts* KindFacts(int code) {
  for (const ElementKindFacts& k : kElementKinds)
    if (k.code == code) return &k;
  return nullptr;
}

// The capacity of a kind's state table in a run: its limit, checked before any block is set up.
// (No pointer test here: GCC's null check under -fsanitize=undefined makes one no constant.)
constexpr int32_t KindCapacity(int code) {
  for (const ElementKindFacts& k : kElementKinds)
    if (k.code == code) return k.limit;
  return 0;
}

}  // namespace tavo
