// The second half of the model builder: element, connection and cell lines of the diagram text
// into ElementEntries and connection entries, then into blocks with their signed sources.
#include "frequency/model_builder.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tavo {

namespace {

// The numbers of a line start at this offset; of the label before them only the first character is
// looked at.
constexpr size_t kLabelWidth = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blank-separated numbers on the rest of one line. A minus sign right after a number starts the
// next one, as the diagram writer puts negative reals.
class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : t_(text) {}

  bool integer(int32_t& out) {
    if (!start()) return false;
    const char* b = t_.data() + pos_;
    const char* e = t_.data() + t_.size();
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over here.
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return finish(ec, p);
  }

  bool real(double& out) {
    if (!start()) return false;
    const char* b = t_.data() + pos_;
    const char* e = t_.data() + t_.size();
    if (*b == '+') ++b;
    const char first = b < e ? *b : '\0';
    const char second = b + 1 < e ? b[1] : '\0';
    // from_chars would also accept words such as inf and nan, so the text must begin like a
    // decimal number before it is parsed.
    const bool numeric = (first >= '0' && first <= '9') || first == '.' ||
                         (first == '-' && ((second >= '0' && second <= '9') || second == '.'));
    if (!numeric) return false;
    auto [p, ec] = std::from_chars(b, e, out, std::chars_format::general);
    return finish(ec, p) && std::isfinite(out);
  }

 private:
  bool start() {
    while (pos_ < t_.size() && IsBlank(t_[pos_])) ++pos_;
    return pos_ < t_.size();
  }
  // Moves on only after a success, so a failed read leaves the position where it was. A number
  // must end at a blank, a minus sign or the end of the line: "12-3" gives 12 and then -3, while
  // integer() rejects "12.5" at the point.
  bool finish(std::errc ec, const char* p) {
    if (ec != std::errc()) return false;
    const size_t end = static_cast<size_t>(p - t_.data());
    if (end < t_.size() && !IsBlank(t_[end]) && t_[end] != '-') return false;
    pos_ = end;
    return true;
  }

  std::string_view t_;
  size_t pos_ = 0;
};

bool SameCell(int32_t col, int32_t row, const CellRef& c) { return col == c.col && row == c.row; }

// Adds a source to a block; false when all five inputs are taken.
bool AddSource(ModelBlock& block, int32_t source) {
  if (block.InputCount >= kMaxBlockInputs) return false;
  // Counting up first makes the slots run from 1, and Sources[0] stays unused.
  ++block.InputCount;
  block.Sources[block.InputCount] = source;
  return true;
}

}  // namespace

// Reorders an element's parameters into the coefficient layout of its block code. An unknown kind
// returns false and leaves the block as it was.
bool TranslateElement(const ElementEntry& e, ModelBlock& block) {
  auto set = [&](int32_t code, int count, double c1, double c2, double c3) {
    block.Code = code;
    block.Coefficients[0] = count;
    block.Coefficients[1] = c1;
    block.Coefficients[2] = c2;
    block.Coefficients[3] = c3;
  };
  switch (e.kind) {
    // The element has the time constant first and the gain second, the block the other way round.
    case KindPT1: set(CodePT1, 2, e.param2, e.param1, 0); return true;
    case KindP:
    case KindPNoGuard: set(CodeP, 1, e.param1, 0, 0); return true;
    case KindI: set(CodeI, 1, e.param1, 0, 0); return true;
    case KindDeadTime: set(CodeDeadTime, 2, 1.0, e.param1, 0); return true;
    case KindD: set(CodeD, 1, e.param1, 0, 0); return true;
    case KindPID: set(CodePID, 3, e.param1, e.param2, e.param3); return true;
    case KindSampleHold:
      // Only TA is set; the further coefficients keep their cleared value.
      block.Code = CodeSampleHold;
      block.Coefficients[0] = 1;
      block.Coefficients[1] = e.param1;
      return true;
    case KindPI: set(CodePI, 3, e.param1, e.param2, 0); return true;
    case KindPD: set(CodePD, 3, e.param1, e.param2, 0); return true;
    case KindBandPass: set(CodeBandPass, 3, e.param1, e.param2, e.param3); return true;
    // The gain is fixed at 1 here, so param1 has no effect.
    case KindBandStop: set(CodeBandStop, 3, 1.0, e.param2, e.param3); return true;
    default: return false;
  }
}

// Reads the text once, filling the tables and translating each element into its block, then links
// the blocks by comparing cells. Only the tables are reset here; the blocks must arrive cleared,
// because a sample-and-hold element leaves some coefficients unset. On failure the model may be
// partly filled, and its BlockCount and OutputBlock are not updated.
bool BuildFrequencyModel(std::string_view text, TransferCells& cells, FrequencyModel& model,
                         ModelBuilderTables& tables, const ModelMessageFn& message) {
  tables = ModelBuilderTables{};
  bool ok = true;
  bool tooManyElements = false, tooManyConnections = false, tooManyInputs = false;
  // An error does not stop the reading, so one run can report several different problems; the
  // build gives up once all lines are read.
  auto report = [&](const char* m) {
    ok = false;
    if (message) message(m);
  };

  ElementEntry output;
  bool haveOutput = false;
  int32_t others = 0;  // element lines besides the output element, kept or not

  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    // Accepts CR, LF or the pair CR LF as one line end.
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;

    if (line.empty()) continue;
    const char key = line[0];
    if (key != 'G' && key != 'V' && key != 'F') continue;
    // A line no longer than its label yields an empty view; the first read then fails and the line
    // is skipped without a message.
    NumberScanner numbers(line.size() > kLabelWidth ? line.substr(kLabelWidth) : std::string_view{});

    if (key == 'G') {
      ElementEntry e;
      if (!numbers.integer(e.column) || !numbers.integer(e.row) || !numbers.integer(e.kind) ||
          !numbers.real(e.param1) || !numbers.real(e.param2) || !numbers.real(e.param3))
        continue;
      // The comparison uses the output cell known at this moment, so an F line counts only for the
      // G lines after it, unless the caller fixed the cell. If several elements match, the last
      // one is used.
      if (SameCell(e.column, e.row, cells.output)) {
        output = e;
        haveOutput = true;
        continue;
      }
      ++others;
      // One place stays free for the output element, which comes last.
      if (others >= kMaxElementEntries) {
        if (!tooManyElements) report(kTooManyElementsMessage);
        tooManyElements = true;
        // The surplus element is translated into a throwaway block only so that an unsupported
        // kind is still reported.
        ModelBlock scratch;
        if (!TranslateElement(e, scratch)) report(kUnrepresentableMessage);
        continue;
      }
      const int32_t n = ++tables.elementCount;
      tables.elements[n] = e;
      // Block 1 is reserved for the input, so element n becomes block n + 1.
      if (!TranslateElement(e, model.Blocks[n + 1])) report(kUnrepresentableMessage);
    } else if (key == 'V') {
      ConnectionEntry c;
      if (!numbers.integer(c.sourceColumn) || !numbers.integer(c.sourceRow) || !numbers.integer(c.destColumn) ||
          !numbers.integer(c.destRow) || !numbers.integer(c.signFlag))
        continue;
      if (tables.connectionCount >= kMaxConnectionEntries) {
        if (!tooManyConnections) report(kTooManyConnectionsMessage);
        tooManyConnections = true;
        continue;
      }
      tables.connections[++tables.connectionCount] = c;
    } else {
      // Both cells are read before either is stored, so an incomplete line changes nothing. A
      // later F line replaces an earlier one, except for a cell the caller has fixed.
      CellRef in, out;
      if (!numbers.integer(in.col) || !numbers.integer(in.row) || !numbers.integer(out.col) ||
          !numbers.integer(out.row))
        continue;
      if (!cells.fixInput) cells.input = in;
      if (!cells.fixOutput) cells.output = out;
    }
  }

  // The output element closes the list, so it is always the last block.
  if (!haveOutput) {
    report(kNoOutputElementMessage);
  } else if (!tooManyElements) {
    const int32_t n = ++tables.elementCount;
    tables.elements[n] = output;
    if (!TranslateElement(output, model.Blocks[n + 1])) report(kUnrepresentableMessage);
  } else {
    ModelBlock scratch;
    if (!TranslateElement(output, scratch)) report(kUnrepresentableMessage);
  }
  if (!ok) return false;

  const int32_t n = tables.elementCount;
  for (int32_t k = 1; k <= n; ++k) {
    const ElementEntry& e = tables.elements[k];
    ModelBlock& block = model.Blocks[k + 1];
    block.InputCount = 0;
    block.Sources = {};
    // Sources take their slots in the order of the connection lines, and a repeated line adds its
    // source again. A connection whose source or destination cell holds no element adds nothing.
    for (int32_t i = 1; i <= tables.connectionCount; ++i) {
      const ConnectionEntry& c = tables.connections[i];
      if (c.destColumn != e.column || c.destRow != e.row) continue;
      for (int32_t j = 1; j <= n; ++j) {
        const ElementEntry& source = tables.elements[j];
        if (source.column != c.sourceColumn || source.row != c.sourceRow) continue;
        // The sign carries the subtraction: a connection from element 2 is stored as 3, or as -3
        // when signFlag is 1.
        if (!AddSource(block, c.signFlag == 1 ? -(j + 1) : j + 1)) tooManyInputs = true;
      }
    }
  }

  ModelBlock& input = model.Blocks[1];
  input.Code = CodeInput;
  input.InputCount = 1;
  input.Sources = {};
  // The input block names itself as its single source.
  input.Sources[1] = 1;
  input.Coefficients = {};
  for (int32_t k = 1; k <= n; ++k) {
    const ElementEntry& e = tables.elements[k];
    // The test signal enters with a plus sign after the connections, so it needs a free slot too:
    // an input element with five connected sources already is over the limit.
    if (SameCell(e.column, e.row, cells.input) && !AddSource(model.Blocks[k + 1], 1)) tooManyInputs = true;
  }
  if (tooManyInputs) {
    report(kTooManyInputsMessage);
    return false;
  }
  // The counts are set last, once every link has found a slot.
  model.BlockCount = n + 1;
  model.OutputBlock = n + 1;
  return true;
}

}  // namespace tavo
