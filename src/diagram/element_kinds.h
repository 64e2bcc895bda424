// The facts of every element kind in one table: its name in the file, its title in messages, how
// many blocks of it one run can hold and the line the limit box shows. The run's state tables take
// their capacities from here.
#pragma once

#include <cstdint>

#include "diagram/diagram_model.h"

namespace tavo {

struct ElementKindFacts {
  uint8_t code;
  const char* fileName;   // the label of its element line in a .dwk file
  const char* title;      // in the refusal of parameters that cannot be run
  int32_t limit;          // blocks of the kind in one run
  const char* limitLine;  // "zu viele ..." in the limit box
};

// Windows-1252: \xDF sharp s, \xE4 a-umlaut.
inline constexpr ElementKindFacts kElementKinds[] = {
    {KindPT1, "PT1", "PT1-Glied", 25, "zu viele pt1-Glieder"},
    {KindP, "PT0", "P-Glied", 25, "zu viele P-Glieder "},
    {KindI, "I", "I-Glied", 100, "zu viele I-Glieder "},
    {KindDeadTime, "Totzeit", "Totzeit-Glied", 3, "zu viele Totzeit-Glieder "},
    {KindD, "D", "D-Glied", 40, "zu viele D-Glieder "},
    // The state tables of P without guard and of the backlash kinds are as small as the others'; without
    // a limit they would overflow, so they get a limit line of their own.
    {KindPNoGuard, "PT0 o.Verz.", "P-Glied o.Verz.", 100, "zu viele P-Glieder o.Verz."},
    {KindPID, "PID", "PID-Regler", 4, "zu viele PID-Regler "},
    {KindSampleHold, "Abt.-Haltegl.", "Abtast-Halteglied", 50, "zu viele Abtast-Halteglieder"},
    {KindDA, "DA-Wandler", "DA-Wandler", kDaChannels, "zu viele DA-Wandler-Glieder"},
    {KindILimited, "I mit Grenze", "I-Glied mit Grenze", 20, "zu viele I-Glieder mit Grenze"},
    {KindPI, "PI", "PI-Regler", 10, "zu viele PI-Regler "},
    {KindPD, "PD", "PD-Regler", 10, "zu viele PD-Regler "},
    {KindTwoPoint, "Zweipkt.", "Zweipunktregler", 4, "zu viele Zweipunkt-Regler "},
    {KindBandPass, "Bandpa\xDF", "Bandpa\xDF", 50, "zu viele Bandp\xE4sse "},
    {KindBandStop, "Bandsperre", "Bandsperre", 50, "zu viele Bandsperren"},
    {KindBacklashLeft, "Lose links", "Lose links", 8, "zu viele Lose-links-Glieder"},
    {KindBacklashRight, "Lose rechts", "Lose rechts", 8, "zu viele Lose-rechts-Glieder"},
};
static_assert(sizeof kElementKinds / sizeof kElementKinds[0] == 17, "one row per element kind");

// The row of a kind, null for codes that are no element kind.
constexpr const ElementKindFacts* KindFacts(int code) {
  for (const ElementKindFacts& k : kElementKinds)
    if (k.code == code) return &k;
  return nullptr;
}

// The capacity of a kind's state table in a run: its limit, checked before any block is set up.
constexpr int32_t KindCapacity(int code) {
  const ElementKindFacts* k = KindFacts(code);
  return k ? k->limit : 0;
}

}  // namespace tavo
