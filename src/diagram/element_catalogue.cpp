/*
 * Holds the parameter window's rows for blocks and sources and converts its number fields between
 * text and double. Two constant tables are searched by kind code, and the caller gets a pointer
 * into them. ParamNumberText makes the text of a value; ParamFieldKeyUp passes an edited text to
 * ParseParamText, which splits off the exponent and repairs the mantissa until ConvertReal takes
 * it. The functions share no changing state: text, cursor and value belong to the caller.
 */
#include "diagram/element_catalogue.h"

#include "diagram/diagram_model.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavo {
namespace {

constexpr size_t kMantissaLength = 14;
// Six characters hold at most 999999, so ConvertInt cannot overflow before the magnitude is
// checked against kMaxExponent.
constexpr size_t kExponentLength = 6;
constexpr int kMaxExponent = 100;
// Ends the repair of a mantissa that no insertion can mend: fourteen blanks leave no room for a
// digit, and each inserted character is cut off again.
constexpr int kRepairAttempts = 100;

// Windows-1252: \xDC U-umlaut, \xF6 o-umlaut, \xDF sharp s, \xE4 a-umlaut.
const std::array<CatalogueEntry, 16> kElements = {{
    {KindPT1, "PT1-Glied", "Zeitkonstante T", 1, "\xDC" "bertragungsbeiwert KP", 2},
    {KindP, "Proportional-Glied", "\xDC" "bertragungsbeiwert Kp"},
    {KindI, "Integral-Glied", "Integrationszeitkonstante TI"},
    {KindDeadTime, "Totzeit-Glied", "Totzeit Tt"},
    {KindD, "Differenzier-Glied", "Differenzierkonstante TD"},
    {KindPNoGuard, "P-Glied (ohne Verz\xF6gerungssicherung)", "\xDC" "bertragungsbeiwert K"},
    {KindPID, "PID-Regler ohne Verz\xF6gerung", "Verst\xE4rkung KR", 1, "Nachstellzeit Tn", 2, "Vorhaltzeit Tv", 3},
    {KindSampleHold, "Abtast-Halte-Glied", "Abtastintervall TA", 1, "Startzeitpunkt 1. Abtastung", 2},
    {KindILimited, "I-Regler ohne Begrenzung", "Integrationszeitkonstante TI", 1,
     "Obere Stellgr\xF6\xDF" "enbegrenzung", 2, "Untere Stellgr\xF6\xDF" "enbegrenzung", 3},
    {KindPI, "PI-Regler ohne Verz\xF6gerung", "Verst\xE4rkung KR", 1, "Nachstellzeit Tn", 2},
    {KindPD, "PD-Regler ohne Verz\xF6gerung", "Verst\xE4rkung KR", 1, "Vorhaltzeit Tv", 2},
    {KindTwoPoint, "Zweipunktregler", "Hysterese +/- in %"},
    {KindBandPass, "Bandpa\xDF", "Verst\xE4rkung bei fm", 1, "Mittenfrequenz fm in Hz", 2, "Bandbreite in Hz", 3},
    {KindBandStop, "Bandsperre", "Mittenfrequenz in Hz", 2, "Bandbreite in Hz", 3},
    {KindBacklashLeft, "Lose links (Wert < 0)", "(falls > 0: Vorspannung)"},
    {KindBacklashRight, "Lose rechts (Wert > 0)", "falls < 0: Vorspannung"},
}};

// A row that stops after its first label takes the defaults of CatalogueEntry: field 1 edits
// param1 and the other two are hidden. The array size must match the number of rows, because a
// spare element would be a row of kind 0 that Find returns for code 0.
const std::array<CatalogueEntry, 7> kSources = {{
    {SignalStep, "Sprungsignal ", "Sprungamplitude"},
    {SignalRamp, "Anstiegsignal ", "Anstiegzeit auf den Wert 1", 1, "Maximalwert des Signals", 2,
     "Endezeitpunkt des Anstiegs", 3},
    {SignalSine, "Sinussignal ", "Frequenz in Hz"},
    {SignalRectangle, "Rechtecksignal ", "Frequenz in Hz", 1, "Tastverh\xE4ltnis 0 < TV < 1", 2},
    {SignalRandom, "Bin\xE4re Zufallsfolge ", "Maximales Zeitintervall"},
    {SignalImpulse, "Impulssignal ", "Dauer dt", 1, "Impulsamplitude", 2},
    {SignalExternal, "Externsignal ", ""},
}};

template <size_t N>
const CatalogueEntry* Find(const std::array<CatalogueEntry, N>& table, int kind) {
  for (const CatalogueEntry& e : table)
    if (e.kind == kind) return &e;
  return nullptr;
}

// Pads short numbers with leading blanks to 14 characters; ConvertReal skips them when the text is
// read back.
std::string Fixed(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%14.10Lf", v);
  return buf;
}

// The real conversion: leading blanks, a sign, digits with at most one ".", at least one digit.
// Returns 0 and the value when the whole text is a number, else the 1-based index of the first
// character it cannot use (one past the end when the text stops too early).
size_t ConvertReal(const std::string& t, double& value) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  std::string clean;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') clean += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      clean += c;
    } else if (c == '.' && !point) {
      point = true;
      clean += c;
    } else {
      return i + 1;
    }
  }
  if (!digits) return t.size() + 1;
  if (clean.back() == '.') clean += '0';
  if (clean.front() == '.' || (clean.size() > 1 && clean[0] == '-' && clean[1] == '.'))
    clean.insert(clean[0] == '-' ? 1 : 0, "0");
  auto r = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  return r.ec == std::errc() && r.ptr == clean.data() + clean.size() ? 0 : 1;
}

// Integer conversion: a sign and at least one digit, nothing else.
bool ConvertInt(const std::string& t, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i == t.size()) return false;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

}  // namespace

const CatalogueEntry* ElementCatalogue(int kind) { return Find(kElements, kind); }
const CatalogueEntry* SourceCatalogue(int kind) { return Find(kSources, kind); }

std::string ParamNumberText(double value) {
  const long double v = value;
  long double b = std::fabs(v);
  // Infinity and NaN have no engineering form; the scaling below would never end for them.
  if (!std::isfinite(v) || (b >= 0.001L && b <= 10000.0L)) return Fixed(v);
  long double f = 1;
  int e = 0;
  if (b > 1000) {
    // The exponent climbs until it is a multiple of 3 and the mantissa is below 1000: 25000 gives
    // 25 E3, while 1000000 is still 1000 at E3 and goes on to 1 E6.
    do {
      f /= 10;
      b /= 10;
      ++e;
    } while (!(b < 1000 && e % 3 == 0));
  } else if (b > 0 && b < 1) {
    // Here e counts upward and is negated at the end: 0.00025 is 0.25 at step 3, which is not
    // above 1, and stops at 250 with E-6. Zero must stay out of this loop, since it would never
    // exceed 1.
    for (;;) {
      f *= 10;
      b *= 10;
      const int d = e + 1;
      if (b > 1 && d % 3 == 0) {
        e = -d;
        break;
      }
      e = d;
    }
  }
  return Fixed(v * f) + " E" + std::to_string(e);
}

bool ParseParamText(const std::string& text, double& value) {
  std::string up = text;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');

  bool valid = true;
  int exponent = 0;
  std::string mantissa = up;
  const size_t e = up.find('E');
  if (e != std::string::npos) {
    std::string exp;
    for (char c : up.substr(e + 1, kExponentLength))
      if (c != ' ') exp += c;
    mantissa = up.substr(0, e);
    // A sign alone is an exponent still being typed, like an empty one; refusing it would delete
    // the "-" of every negative exponent typed in order.
    if (exp == "-" || exp == "+") exp.clear();
    if (!exp.empty() && !ConvertInt(exp, exponent)) {
      valid = false;
      exp.pop_back();
      ConvertInt(exp, exponent);
    }
    // With the cursor at the end, one more 0 typed after 1E100 gives 1E1000, which is refused
    // here, and ParamFieldKeyUp takes the 0 out again.
    if (std::abs(exponent) > kMaxExponent) valid = false;
  }
  if (!valid) return false;

  mantissa = mantissa.substr(0, kMantissaLength);
  double m = 0;
  bool converted = false;
  for (int attempt = 0; attempt < kRepairAttempts && !converted; ++attempt) {
    const size_t k = ConvertReal(mantissa, m);
    if (k == 0) {
      converted = true;
      break;
    }
    const bool hasPoint = mantissa.find('.') != std::string::npos;
    // The inserted character pushes the rest to the right: 12,5 becomes 12.,5, then 12.0,5, until
    // the comma passes the 14th character and 12 remains. An empty mantissa becomes a point and
    // then .0, so it reads as 0.
    mantissa.insert(std::min(k - 1, mantissa.size()), 1, hasPoint ? '0' : '.');
    if (mantissa.size() > kMantissaLength) mantissa.resize(kMantissaLength);
  }
  if (!converted) return false;
  // Dividing for negative exponents keeps 3.5E-2 at the double nearest 0.035.
  long double scale = 1;
  for (int i = 0; i < std::abs(exponent); ++i) scale *= 10;
  const long double r = exponent < 0 ? m / scale : m * scale;
  value = static_cast<double>(r);
  return true;
}

void ParamFieldKeyUp(std::string& text, int& cursor, double& value) {
  double v = value;
  if (ParseParamText(text, v)) {
    value = v;
    return;
  }
  // A cursor outside the text is pulled to the nearest end; at 0 nothing is erased and the refused
  // text stays. The shortened text is not parsed here, so the value can follow it only at the next
  // key release.
  cursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
  if (cursor > 0) {
    text.erase(static_cast<size_t>(cursor - 1), 1);
    --cursor;
  }
}

}  // namespace tavo
