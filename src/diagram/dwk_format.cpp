// The .dwk reader and writer over bytes, without any window: used by the program's load and save,
// the command-line companion and the fuzzer.
//
// Reader: passes over the text. Each pass reads a key of up to 16 characters from the current
// line and acts on its first character. Numbers are blank-separated tokens that may follow line
// ends; a minus sign directly after a number starts the next token (the writer puts negative
// reals right after the preceding field). A line that names something outside the model is
// skipped and counted; a token that is not a number ends the reading.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "diagram/dwk_format.h"

#include "text/text_trim.h"

namespace tavo {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading

enum class Tok { Ok, End, Bad };

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t IntLength(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t start = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  return i == start ? 0 : i;
}

// A finite double from text already checked by DecimalRealLength.
bool ConvertReal(std::string_view t, double& out) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (p != t.data() + t.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is no number the model can hold.
    size_t e = t.find_first_of("eE");
    if (e == std::string_view::npos || e + 1 >= t.size() || t[e + 1] != '-') return false;
    v = (t[0] == '-') ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ConvertInt(std::string_view t, int32_t& out) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  int32_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  out = v;
  return true;
}

// A fixed field of text (leading and trailing blanks allowed) holding exactly one number.
bool FieldReal(std::string_view f, double& out) {
  f = Trim(f, " \t");
  return !f.empty() && DecimalRealLength(f) == f.size() && ConvertReal(f, out);
}

bool FieldInt(std::string_view f, int32_t& out) {
  f = Trim(f, " \t");
  return !f.empty() && IntLength(f) == f.size() && ConvertInt(f, out);
}

std::string_view Sub(std::string_view s, size_t from, size_t count) {
  if (from >= s.size()) return {};
  return s.substr(from, count);
}

class TextReader {
 public:
  explicit TextReader(std::string_view s) : s_(s) {}

  bool eof() const { return pos_ >= s_.size(); }
  int32_t line() const { return line_; }

  // Up to n characters of the current line, never past its end.
  std::string_view chars(size_t n) {
    size_t start = pos_;
    while (pos_ < s_.size() && pos_ - start < n && !IsLineEnd(s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  // The rest of the current line; the next read starts on the following line.
  std::string_view restOfLine() {
    size_t start = pos_;
    while (pos_ < s_.size() && !IsLineEnd(s_[pos_])) ++pos_;
    std::string_view rest = s_.substr(start, pos_ - start);
    consumeLineEnd();
    return rest;
  }

  void skipLine() { restOfLine(); }

  Tok readInt(int32_t& out) {
    std::string_view t;
    Tok k = token(t, IntLength);
    if (k != Tok::Ok) return k;
    return ConvertInt(t, out) ? Tok::Ok : Tok::Bad;
  }

  Tok readReal(double& out) {
    std::string_view t;
    Tok k = token(t, DecimalRealLength);
    if (k != Tok::Ok) return k;
    return ConvertReal(t, out) ? Tok::Ok : Tok::Bad;
  }

 private:
  void consumeLineEnd() {
    if (pos_ < s_.size() && s_[pos_] == '\r') {
      ++pos_;
      if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
      ++line_;
    } else if (pos_ < s_.size() && s_[pos_] == '\n') {
      ++pos_;
      ++line_;
    }
  }

  // Skips blanks and line ends, then takes one number. The number must end at a blank, a line
  // end, the end of the file or a minus sign (which begins the next number).
  Tok token(std::string_view& t, size_t (*length)(std::string_view)) {
    while (pos_ < s_.size() && (IsBlank(s_[pos_]) || IsLineEnd(s_[pos_]))) {
      if (IsLineEnd(s_[pos_]))
        consumeLineEnd();
      else
        ++pos_;
    }
    if (pos_ >= s_.size()) return Tok::End;
    std::string_view rest = s_.substr(pos_);
    size_t n = length(rest);
    if (n == 0) return Tok::Bad;
    if (n < rest.size()) {
      char next = rest[n];
      if (!IsBlank(next) && !IsLineEnd(next) && next != '-') return Tok::Bad;
    }
    t = rest.substr(0, n);
    pos_ += n;
    return Tok::Ok;
  }

  std::string_view s_;
  size_t pos_ = 0;
  int32_t line_ = 1;
};

std::string CutName(std::string_view name) {
  size_t blank = name.find(' ');
  if (blank != std::string_view::npos && blank < 15) name = name.substr(0, blank);
  return std::string(name);
}

// Resets what loading resets; the name, the times and the numbered tables are kept.
void ResetForLoad(Diagram& g) {
  for (ElementCell& c : g.elements) {
    c = ElementCell{};
    c.frameThickness = 0;
    c.frameColor = 0;
    c.plotLineStyle = 0;
    c.plotThickness = 0;
    c.plotColor = 15;
    c.plotSelected = 0;
  }
  for (SignalCell& s : g.signals) s = SignalCell{};
  for (Connection& k : g.connections) {
    k = Connection{};
    k.sign = 0;
  }
  g.ConnectionCount = 0;
  g.YFactor = 1.3;
  g.FreqInputCell = CellRef{};
  g.FreqOutputCell = CellRef{};
}

class DwkParser {
 public:
  DwkParser(std::string_view bytes, Diagram& g, DwkReadResult& result) : r_(bytes), g_(g), res_(result) {}

  void run() {
    while (!r_.eof() && !res_.stopped) {
      keyLine_ = r_.line();
      std::string_view key = r_.chars(16);
      if (key.empty() || key[0] == ' ') {
        r_.skipLine();
        continue;
      }
      switch (key[0]) {
        case 'G': elementLine(); break;
        case 'S': sourceLine(); break;
        case 'V': connectionLine(); break;
        case 'Z': timesLine(); break;
        case '*': headerLine(); break;
        case 'O': objectLine(key); break;
        case 'Y': realLine(g_.YFactor); break;
        case 'F': frequencyLine(); break;
        case 'T': realLine(g_.TimeAxisRange); break;
        default: break;  // the following characters of the line make the next key
      }
    }
  }

 private:
  // Reads the next number; false when the record cannot go on (reading stopped or the file
  // ended in the middle of it).
  bool num(int32_t& v) { return check(r_.readInt(v)); }
  bool num(double& v) { return check(r_.readReal(v)); }

  bool check(Tok k) {
    if (k == Tok::Ok) return true;
    if (k == Tok::Bad) {
      res_.stopped = true;
      res_.stopLine = r_.line();
      note(r_.line(), "keine Zahl, Lesen abgebrochen");
    } else {
      skip("die Datei endet vor dem Ende der Zeile", false);
    }
    return false;
  }

  void note(int32_t line, const std::string& text) {
    if (res_.problems.size() < DwkReadResult::kMaxProblems) res_.problems.push_back({line, text});
  }

  // Counts the record's line as read in part: something of it was left out, the rest is kept.
  void partlyRead(const std::string& text) {
    ++res_.partlyReadLines;
    if (res_.firstBadLine == 0) res_.firstBadLine = keyLine_;
    note(keyLine_, text);
  }

  // Counts the record's line as skipped and drops what is left of the current line.
  void skip(const std::string& text, bool dropRest = true) {
    ++res_.skippedLines;
    if (res_.firstBadLine == 0) res_.firstBadLine = keyLine_;
    note(keyLine_, text);
    if (dropRest) r_.skipLine();
  }

  void elementLine() {
    haveLast_ = false;
    int32_t col, row, kind, sum;
    double p1, p2, p3;
    if (!num(col) || !num(row) || !num(kind) || !num(p1) || !num(p2) || !num(p3) || !num(sum)) return;
    std::string_view rest = r_.restOfLine();
    auto reject = [&](const std::string& why) { skip(why, false); };
    if (!ValidCell(col, row)) {
      reject("Spalte " + std::to_string(col) + ", Zeile " + std::to_string(row) + " liegt au\xDF" "erhalb des Rasters");
      return;
    }
    if (!IsElementKind(kind)) {
      reject("unbekannte Gliedart " + std::to_string(kind));
      return;
    }
    // The plot style is kept as written, whatever its range: the output choice offers more
    // colours than the screen's table, and drawing deals with the rest. Only a field that is no
    // number (or none a cell can hold) loses the plot choice; the block stays.
    std::string_view style = Sub(rest, 0, 12);
    bool selected = !rest.empty() && style.find_first_not_of(' ') != std::string_view::npos;
    int32_t lineStyle = 0, thickness = 0, color = 0;
    if (selected) {
      auto fits = [](int32_t v) {
        return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
      };
      if (!FieldInt(Sub(style, 0, 4), lineStyle) || !FieldInt(Sub(style, 4, 4), thickness) ||
          !FieldInt(Sub(style, 8, 4), color) || !fits(lineStyle) || !fits(thickness) || !fits(color)) {
        partlyRead("die Darstellung besteht nicht aus drei Zahlen; der Block bleibt ohne sie");
        selected = false;
      }
    }
    ElementCell& c = Element(g_, col, row);
    c.kind = static_cast<uint8_t>(kind);
    c.param1 = p1;
    c.param2 = p2;
    c.param3 = p3;
    c.sumRight = sum != 0 ? 1 : 0;
    if (selected) {
      c.plotLineStyle = static_cast<int16_t>(lineStyle);
      c.plotThickness = static_cast<int16_t>(thickness);
      c.plotColor = static_cast<int16_t>(color);
      c.plotSelected = 1;
    }
    c.label = std::string(Sub(rest, 12, kMaxNameLength));
    last_ = CellRef{col, row};
    haveLast_ = true;
  }

  void sourceLine() {
    haveLast_ = false;
    int32_t col, row, kind;
    double p1;
    if (!num(col) || !num(row) || !num(kind) || !num(p1)) return;
    std::string_view rest = r_.restOfLine();
    auto reject = [&](const std::string& why) { skip(why, false); };
    if (!ValidCell(col, row)) {
      reject("Spalte " + std::to_string(col) + ", Zeile " + std::to_string(row) + " liegt au\xDF" "erhalb des Rasters");
      return;
    }
    if (!IsSignalKind(kind)) {
      reject("unbekannte Signalart " + std::to_string(kind));
      return;
    }
    SignalCell& s = Signal(g_, col, row);
    s.kind = static_cast<uint8_t>(kind);
    s.param1 = p1;
    // Fixed 23-character fields; a field that is shorter or holds no number leaves the value.
    double v = 0;
    std::string_view f2 = Sub(rest, 0, 23), f3 = Sub(rest, 23, 23);
    if (f2.size() == 23 && FieldReal(f2, v)) s.param2 = v;
    if (f3.size() == 23 && FieldReal(f3, v)) s.param3 = v;
    last_ = CellRef{col, row};
    haveLast_ = true;
  }

  void connectionLine() {
    std::array<int32_t, 5 + 4 * kMaxCorners> f{};
    for (int32_t& v : f)
      if (!num(v)) return;
    if (g_.ConnectionCount >= kMaxConnections) {
      skip("mehr als " + std::to_string(kMaxConnections) + " Verbindungen");
      return;
    }
    if (!ValidCell(f[0], f[1]) || !ValidCell(f[2], f[3])) {
      skip("die Verbindung nennt ein Feld au\xDF" "erhalb des Rasters");
      return;
    }
    for (int i = 0; i < kMaxCorners; ++i) {
      int32_t col = f[5 + 4 * i], row = f[6 + 4 * i];
      if (col != 0 && !ValidCell(col, row)) {
        skip("Eckpunkt " + std::to_string(i + 1) + " liegt au\xDF" "erhalb des Rasters");
        return;
      }
    }
    Connection& k = g_.connections[++g_.ConnectionCount];
    k = Connection{};
    k.fromCol = f[0];
    k.fromRow = f[1];
    k.toCol = f[2];
    k.toRow = f[3];
    k.sign = f[4] != 0 ? -1 : 1;
    for (int i = 0; i < kMaxCorners; ++i)
      k.corners[i] = CornerPoint{f[5 + 4 * i], f[6 + 4 * i], f[7 + 4 * i], f[8 + 4 * i]};
    // What is left of the line makes the next key.
  }

  void timesLine() {
    double end, step, sample;
    if (!num(end) || !num(step) || !num(sample)) return;
    g_.EndTime = end;
    g_.IterationInterval = step;
    g_.SampleInterval = sample;
    r_.skipLine();
  }

  void headerLine() {
    r_.chars(16);
    g_.DiagramName = CutName(r_.chars(16));
    r_.skipLine();
  }

  void realLine(double& target) {
    double v;
    if (!num(v)) return;
    target = v;
    r_.skipLine();
  }

  void frequencyLine() {
    int32_t ic, ir, oc, orow;
    if (!num(ic) || !num(ir) || !num(oc) || !num(orow)) return;
    auto ok = [](int32_t c, int32_t r) { return (c == 0 && r == 0) || ValidCell(c, r); };
    if (!ok(ic, ir) || !ok(oc, orow)) {
      skip("die Felder des Frequenzgangs liegen au\xDF" "erhalb des Rasters");
      return;
    }
    g_.FreqInputCell = CellRef{ic, ir};
    g_.FreqOutputCell = CellRef{oc, orow};
    r_.skipLine();
  }

  // The number of the table entry the last element or source line names, or 0 after a skip.
  int32_t entryNumber(double param1, int32_t tableSize, const char* table) {
    int32_t n = 0;
    if (!NearestInt32(param1, n) || n < 1 || n > tableSize) {
      skip(std::string("Objektnummer au\xDF" "erhalb der Tabelle der ") + table);
      return 0;
    }
    return n;
  }

  void objectLine(std::string_view key) {
    std::string_view id = Sub(key, 7, 2);
    if (id != "S9" && id != "G9" && id != "S1") return;  // the rest of the line makes the next key
    std::string name;
    int32_t mode = 0, channel = 0;
    double value = 0;
    if (id == "S9") {
      name = std::string(r_.chars(kMaxNameLength));
      if (!num(mode) || !num(channel) || !num(value)) return;
    } else if (id == "G9") {
      r_.chars(1);
      name = std::string(r_.chars(kMaxNameLength));
      if (!num(channel) || !num(value)) return;
    } else {
      if (!num(value)) return;
    }
    if (!haveLast_) {
      skip("eine Objektzeile ohne Glied- oder Signalzeile davor");
      return;
    }
    if (id != "S1" && (channel < 0 || channel > 255)) {
      skip("Kanal " + std::to_string(channel) + " liegt au\xDF" "erhalb des erlaubten Bereichs");
      return;
    }
    if (id == "S9") {
      int32_t n = entryNumber(Signal(g_, last_.col, last_.row).param1, kAdChannels, "A/D-Kan\xE4le");
      if (n == 0) return;
      AdChannelRecord& a = g_.AdChannelTable[n];
      a.name = name;
      a.mode = mode == 1 ? 1 : 0;
      a.channel = static_cast<uint8_t>(channel);
      a.range = value;
    } else if (id == "G9") {
      int32_t n = entryNumber(Element(g_, last_.col, last_.row).param1, kDaChannels, "D/A-Kan\xE4le");
      if (n == 0) return;
      DaChannelRecord& d = g_.DaChannelTable[n];
      d.name = name;
      d.channel = static_cast<uint8_t>(channel);
      d.range = value;
    } else {
      int32_t n = entryNumber(Signal(g_, last_.col, last_.row).param1, kStepAmplitudes, "Sprungh\xF6hen");
      if (n == 0) return;
      g_.StepAmplitudeTable[n] = value;
    }
    r_.skipLine();
  }

  TextReader r_;
  Diagram& g_;
  DwkReadResult& res_;
  int32_t keyLine_ = 1;
  CellRef last_;
  bool haveLast_ = false;
};

// ---------------------------------------------------------------------------------------------
// Writing

constexpr const char* kCrLf = "\r\n";

void PutInt(std::string& out, int64_t v, int width = 0) {
  char buf[24];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  int len = static_cast<int>(p - buf);
  if (len < width) out.append(width - len, ' ');
  out.append(buf, p);
}

// 23 characters: sign position, d.dddddddddddddd, E, exponent sign, four exponent digits.
void PutReal(std::string& out, double v) {
  if (!std::isfinite(v)) v = 0;  // the format has no room for them
  char buf[40];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
  std::string_view text(buf, p - buf);
  size_t e = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
  if (text[e + 1] == '-') exponent = -exponent;
  std::string_view mantissa = text.substr(0, e);
  // The largest doubles round up past the largest double; such a text would not read back.
  if (exponent == 308 && mantissa > "1.79769313486231") mantissa = "1.79769313486231";
  out += v < 0 ? '-' : ' ';
  out.append(mantissa);
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  int ex = exponent < 0 ? -exponent : exponent;  // at most 324
  const char digits[4] = {static_cast<char>('0' + ex / 1000 % 10), static_cast<char>('0' + ex / 100 % 10),
                          static_cast<char>('0' + ex / 10 % 10), static_cast<char>('0' + ex % 10)};
  out.append(digits, 4);
}

void PutField(std::string& out, std::string_view text, size_t width) {
  text = text.substr(0, std::min(text.size(), width));
  out.append(text);
  out.append(width - text.size(), ' ');
}

void PutLine(std::string& out, std::string_view text) {
  out.append(text);
  out += kCrLf;
}

// Table numbers outside the table name no record; such an object line is left out.
bool EntryOf(double param1, int32_t size, int32_t& n) { return NearestInt32(param1, n) && n >= 1 && n <= size; }

std::string Lines(int32_t n) { return std::to_string(n) + (n == 1 ? " Zeile" : " Zeilen"); }

}  // namespace

void AppendFileReal(std::string& out, double v) { PutReal(out, v); }

std::string ReadProblemMessage(const DwkReadResult& r) {
  if (r.clean()) return {};
  // \xFC is u-umlaut in Windows-1252.
  std::string what;
  if (r.skippedLines > 0) what = Lines(r.skippedLines) + " \xFC" "bersprungen";
  if (r.partlyReadLines > 0) what += (what.empty() ? "" : ", ") + Lines(r.partlyReadLines) + " nur teilweise gelesen";
  const std::string stop = "keine Zahl, Lesen abgebrochen! ";
  if (!r.stopped) return " Fehler in Zeile " + std::to_string(r.firstBadLine) + ": " + what + "! ";
  if (what.empty()) return " Fehler in Zeile " + std::to_string(r.stopLine) + ": " + stop;
  return " Fehler in Zeile " + std::to_string(r.firstBadLine) + ": " + what + ", in Zeile " +
         std::to_string(r.stopLine) + " " + stop;
}

void ParseDiagram(std::string_view bytes, Diagram& g, DwkReadResult& result) {
  result = DwkReadResult{};
  ResetForLoad(g);
  DwkParser(bytes, g, result).run();
}

void WriteDiagram(Diagram& g, std::string& out) {
  // The name field; the cut is kept in memory too.
  g.DiagramName = CutName(g.DiagramName);
  out += "************    Blockschaltbild ";
  PutField(out, g.DiagramName, std::max<size_t>(16, g.DiagramName.size()));
  PutLine(out, " ***************");
  PutLine(out, "");
  // The comments marked with \x81, \x94 and \xE1 carry code page 437 letters.
  PutLine(out, "  Koordinaten Ein- und Ausgangsblock f\x81r F(jw)-Darstellung");
  out += "F(jw) Ein-Aus   ";
  PutInt(out, g.FreqInputCell.col, 8);
  PutInt(out, g.FreqInputCell.row, 8);
  PutInt(out, g.FreqOutputCell.col, 8);
  PutInt(out, g.FreqOutputCell.row, 8);
  PutLine(out, "");
  PutLine(out, "");
  PutLine(out, "                 Endzeitpkt, Iterationsintervall, Abtastintervall AD/DA-Wandler");
  out += "Zeiten          ";
  PutReal(out, g.EndTime);
  PutReal(out, g.IterationInterval);
  PutReal(out, g.SampleInterval);
  PutLine(out, "");
  PutLine(out, "");
  PutLine(out, "                 Gr\x94\xE1" "e des Zeitbereichs, der auf der Abszisse dargestellt wird");
  out += "T-Achsenbereich ";
  PutReal(out, g.TimeAxisRange);
  PutLine(out, "");
  PutLine(out, "");
  PutLine(out, "                 Faktor f\x81r Ordinate, falls Wert < 0: + und -");
  out += "Y_Faktor        ";
  PutReal(out, g.YFactor);
  PutLine(out, "");
  PutLine(out, "");
  PutLine(out, "               Spalte, Zeile, Artkennung, 3 Parameter, Lage Summe: 1 f\x81r rechts");

  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      const ElementCell& c = Element(g, col, row);
      if (c.kind == KindNone) continue;
      out += "G: ";
      PutField(out, ElementFileName(c.kind), 13);
      PutInt(out, col);
      out += ' ';
      PutInt(out, row);
      out += ' ';
      PutInt(out, c.kind, 3);
      out += ' ';
      PutReal(out, c.param1);
      out += ' ';
      PutReal(out, c.param2);
      out += ' ';
      PutReal(out, c.param3);
      out += ' ';
      PutInt(out, c.sumRight ? 1 : 0);
      if (c.plotSelected) {
        PutInt(out, c.plotLineStyle, 4);
        PutInt(out, c.plotThickness, 4);
        PutInt(out, c.plotColor, 4);
      } else {
        out.append(12, ' ');
      }
      out.append(std::string_view(c.label).substr(0, std::min<size_t>(c.label.size(), kMaxNameLength)));
      PutLine(out, "");
      int32_t n = 0;
      if (c.kind == KindDA && EntryOf(c.param1, kDaChannels, n)) {
        const DaChannelRecord& d = g.DaChannelTable[n];
        out += "Objekt G9        ";
        PutField(out, d.name, kMaxNameLength);
        out += ' ';
        PutInt(out, d.channel);
        out += ' ';
        PutReal(out, d.range);
        PutLine(out, "");
      }
    }
  }
  PutLine(out, "");
  PutLine(out, " Signalart: 1 = Sprung,   2 = Anstieg,          3 = Sinus, 9 = A/D-W");
  PutLine(out, " Signalart: 4 = Rechteck, 5 = Bin. Zufallsfolge 6 = Impuls");
  PutLine(out, "                Spalte, Zeile, Art, Parameter");
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      const SignalCell& s = Signal(g, col, row);
      if (s.kind == SignalNone) continue;
      out += "Signal          ";
      PutInt(out, col);
      out += ' ';
      PutInt(out, row);
      out += ' ';
      PutInt(out, s.kind);
      PutReal(out, s.param1);
      if (s.param2 != 0 || s.param3 != 0) PutReal(out, s.param2);
      if (s.param3 != 0) PutReal(out, s.param3);
      PutLine(out, "");
      int32_t n = 0;
      if (s.kind == SignalStep && EntryOf(s.param1, kStepAmplitudes, n)) {
        out += "Objekt S1       ";
        PutReal(out, g.StepAmplitudeTable[n]);
        PutLine(out, "");
      } else if (s.kind == SignalAD && EntryOf(s.param1, kAdChannels, n)) {
        const AdChannelRecord& a = g.AdChannelTable[n];
        out += "Objekt S9       ";
        PutField(out, a.name, kMaxNameLength);
        PutInt(out, a.mode ? 1 : 0);
        out += ' ';
        PutInt(out, a.channel);
        PutReal(out, a.range);
        PutLine(out, "");
      }
    }
  }
  if (g.ConnectionCount > 0) {
    PutLine(out, "");
    PutLine(out, " Spalte u. Zeile Startglied, S u. Z. Ziel, Vorzeichen (1 f\x81r -), Ecken");
  }
  int32_t count = std::clamp<int32_t>(g.ConnectionCount, 0, kMaxConnections);
  for (int i = 1; i <= count; ++i) {
    const Connection& k = g.connections[i];
    out += "Verbindung      ";
    for (int32_t v : {k.fromCol, k.fromRow, k.toCol, k.toRow}) {
      PutInt(out, v);
      out += ' ';
    }
    PutInt(out, k.sign == 1 ? 0 : 1);
    out += ' ';
    for (const CornerPoint& p : k.corners) {
      for (int32_t v : {p.col, p.row, p.xPercent, p.yPercent}) {
        PutInt(out, v);
        out += ' ';
      }
    }
    PutLine(out, "");
  }
}

size_t DecimalRealLength(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j, ++expDigits;
    if (expDigits == 0) return 0;
    i = j;
  }
  return i;
}

}  // namespace tavo
