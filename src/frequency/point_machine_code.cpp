// The point program as straight-line x87 code. The program's walk (PointOps) writes a list of
// single 80-bit operations on numbered values, the way RunPointProgram computes them; the emitter
// (StackEmitter) then places the values on the x87 stack, spilling the one needed last when the
// eight slots are full, and writes the instructions.
#include "frequency/point_machine_code.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define TAVO_POINT_MACHINE_CODE 1
#endif

namespace tavo {

namespace {

// ---------------------------------------------------------------------------------------------
// Operations

enum class Op : uint8_t {
  Zero,       // fldz
  One,        // fld1
  Double,     // a double of the constant table
  Extended,   // an 80-bit value of the constant table
  Point,      // sigma (slot 0) or omega (slot 1) of the point
  Add,
  Sub,        // a - b
  Mul,
  Div,        // a / b
  Neg,
  Sqrt,
  DivUnlessOne,  // a where b == 1, else a / b
  ExitIfGreater,       // leave with code when a > b
  ExitIfNotGreater,    // when !(a > b)
  ExitIfGreaterEqual,  // when a >= b
  ExitIfNotFinite,     // when a is an infinity or a NaN
  Store,               // the value a + j b, then leave with Solved
};

bool Loadable(Op op) { return op <= Op::Point; }

struct Operation {
  Op op;
  int32_t a = -1, b = -1;
  int32_t slot = 0;  // constant or point slot
  MachineRun exit = MachineRun::Solved;
};

struct Complex {
  int32_t re, im;
};

// The operations of one point, written in RunPointProgram's order of evaluation where it matters
// (each value's operands) and with the rare paths turned into exits.
class PointOps {
 public:
  std::vector<Operation> ops;
  std::vector<long double> constants;

  int32_t Zero() { return Cached(zero_, Op::Zero); }
  int32_t One() { return Cached(one_, Op::One); }
  int32_t Sigma() { return Cached(sigma_, Op::Point, 0); }
  int32_t Omega() { return Cached(omega_, Op::Point, 1); }
  int32_t Double(double v) {
    uint64_t key;
    std::memcpy(&key, &v, sizeof key);
    const auto found = doubles_.find(key);
    if (found != doubles_.end()) return found->second;
    long double slot = 0;
    std::memcpy(&slot, &v, sizeof v);
    return doubles_[key] = Push({Op::Double, -1, -1, AddConstant(slot)});
  }
  // An 80-bit constant; one that a double holds exactly is loaded as that double, which gives the
  // same bits for a fraction of the cost.
  int32_t Extended(long double v) {
    const long double back = static_cast<double>(v);
    if (std::memcmp(&back, &v, 10) == 0) return Double(static_cast<double>(v));
    return Push({Op::Extended, -1, -1, AddConstant(v)});
  }
  int32_t Add(int32_t a, int32_t b) { return Push({Op::Add, a, b}); }
  int32_t Sub(int32_t a, int32_t b) { return Push({Op::Sub, a, b}); }
  int32_t Mul(int32_t a, int32_t b) { return Push({Op::Mul, a, b}); }
  int32_t Div(int32_t a, int32_t b) { return Push({Op::Div, a, b}); }
  int32_t Neg(int32_t a) { return Push({Op::Neg, a}); }
  int32_t Sqrt(int32_t a) { return Push({Op::Sqrt, a}); }
  int32_t DivUnlessOne(int32_t a, int32_t b) { return Push({Op::DivUnlessOne, a, b}); }
  void Exit(Op op, int32_t a, int32_t b, MachineRun code) { Push({op, a, b, 0, code}); }
  void ExitIfNotFinite(int32_t a) { Push({Op::ExitIfNotFinite, a, -1, 0, MachineRun::NotHandled}); }
  void Store(Complex v) { Push({Op::Store, v.re, v.im}); }

  // Values known to be a zero of either sign at every point (sums and differences of zeros,
  // products of a zero and a finite value), and values known to be finite.
  bool IsZero(int32_t v) const { return isZero_[static_cast<size_t>(v)]; }
  bool IsZero(Complex v) const { return IsZero(v.re) && IsZero(v.im); }
  // Past an exit that leaves where v is not finite.
  void KnownFinite(int32_t v) { isFinite_[static_cast<size_t>(v)] = true; }

  Complex Add(Complex a, Complex b) { return {Add(a.re, b.re), Add(a.im, b.im)}; }
  Complex Sub(Complex a, Complex b) { return {Sub(a.re, b.re), Sub(a.im, b.im)}; }
  Complex Mul(Complex a, Complex b) {
    return {Sub(Mul(a.re, b.re), Mul(a.im, b.im)), Add(Mul(a.re, b.im), Mul(a.im, b.re))};
  }
  int32_t Squared(Complex a) { return Add(Mul(a.re, a.re), Mul(a.im, a.im)); }

 private:
  int32_t Push(Operation o) {
    bool zero = false, finite = false;
    const auto z = [&](int32_t v) { return v >= 0 && isZero_[static_cast<size_t>(v)]; };
    const auto f = [&](int32_t v) { return v >= 0 && isFinite_[static_cast<size_t>(v)]; };
    switch (o.op) {
      case Op::Zero: zero = finite = true; break;
      case Op::One: finite = true; break;
      case Op::Double: {
        double d;
        std::memcpy(&d, &constants[static_cast<size_t>(o.slot)], sizeof d);
        finite = std::isfinite(d);
        break;
      }
      case Op::Extended: finite = std::isfinite(constants[static_cast<size_t>(o.slot)]); break;
      case Op::Add:
      case Op::Sub: zero = finite = z(o.a) && z(o.b); break;
      case Op::Mul: zero = finite = (z(o.a) && f(o.b)) || (z(o.b) && f(o.a)); break;
      case Op::Neg: zero = z(o.a), finite = f(o.a); break;
      default: break;
    }
    ops.push_back(o);
    isZero_.push_back(zero);
    isFinite_.push_back(finite);
    return static_cast<int32_t>(ops.size() - 1);
  }
  int32_t AddConstant(long double v) {
    constants.push_back(v);
    return static_cast<int32_t>(constants.size() - 1);
  }
  int32_t Cached(int32_t& id, Op op, int32_t slot = 0) {
    if (id < 0) id = Push({op, -1, -1, slot});
    return id;
  }
  int32_t zero_ = -1, one_ = -1, sigma_ = -1, omega_ = -1;
  std::map<uint64_t, int32_t> doubles_;
  std::vector<bool> isZero_, isFinite_;  // by value
};

// 1 / (c * s), the point leaving where the squared magnitude lies below the floor (a pole); the
// guard then takes the square itself, NaN included.
Complex Inverse(PointOps& o, double c, int32_t floor) {
  const int32_t cc = o.Double(c);
  const int32_t h = o.Mul(o.Sigma(), cc), l = o.Mul(o.Omega(), cc);
  const int32_t q = o.Add(o.Mul(h, h), o.Mul(l, l));
  o.Exit(Op::ExitIfGreater, floor, q, MachineRun::NotHandled);
  return {o.Div(h, q), o.Div(o.Neg(l), q)};
}

// A block's value in its row off its pole, as PreparedPlaneTransfer forms it; false for a kind
// without a pattern here (the ones with exp, sin and cos).
bool BlockValue(PointOps& o, const PreparedBlock& b, int32_t floor, Complex& g) {
  const int32_t sigma = o.Sigma(), w = o.Omega(), one = o.One();
  switch (b.Code) {
    case CodePT1: {
      const int32_t c2 = o.Double(b.c2);
      const int32_t a = o.Add(one, o.Mul(sigma, c2)), bb = o.Mul(w, c2);
      const int32_t q = o.Add(o.Mul(a, a), o.Mul(bb, bb));
      o.Exit(Op::ExitIfGreater, floor, q, MachineRun::NotHandled);
      g = {o.Div(o.Mul(o.Double(b.c1), a), q), o.Div(o.Mul(o.Extended(b.k2), bb), q)};
      return true;
    }
    case CodeP: g = {o.Double(b.c1), o.Zero()}; return true;
    case CodeI: g = Inverse(o, b.c1, floor); return true;
    case CodeD: {
      const int32_t c1 = o.Double(b.c1);
      g = {o.Mul(c1, sigma), o.Mul(c1, w)};
      return true;
    }
    case CodePID: {
      const Complex inv = Inverse(o, b.c2, floor);
      const int32_t c1 = o.Double(b.c1), c3 = o.Double(b.c3);
      g = {o.Mul(c1, o.Add(o.Add(one, inv.re), o.Mul(c3, sigma))), o.Mul(c1, o.Add(inv.im, o.Mul(c3, w)))};
      return true;
    }
    case CodePI: {
      const Complex inv = Inverse(o, b.c2, floor);
      const int32_t c1 = o.Double(b.c1);
      g = {o.Mul(c1, o.Add(one, inv.re)), o.Mul(c1, inv.im)};
      return true;
    }
    case CodePD: {
      const int32_t c1 = o.Double(b.c1);
      g = {o.Mul(c1, o.Add(one, o.Mul(o.Double(b.c2), sigma))), o.Mul(o.Extended(b.k1), w)};
      return true;
    }
    case CodeBandPass:
    case CodeBandStop: {
      // s^2 + dw s + w0^2 = g + j w m over its squared magnitude, times C1 dw s (the pass) or
      // taken from 1 (the stop).
      const int32_t dw = o.Extended(b.k2);
      const int32_t ww = o.Mul(w, w);
      const int32_t gg = o.Add(o.Add(o.Sub(o.Mul(sigma, sigma), ww), o.Mul(dw, sigma)), o.Extended(b.k1));
      const int32_t m = o.Add(o.Mul(o.Double(2.0), sigma), dw);
      const int32_t q = o.Add(o.Mul(gg, gg), o.Mul(o.Mul(ww, m), m));
      o.Exit(Op::ExitIfGreater, floor, q, MachineRun::NotHandled);
      const int32_t h = o.Div(o.Extended(b.k3), q);
      g = {o.Mul(h, o.Add(o.Mul(sigma, gg), o.Mul(ww, m))), o.Mul(o.Mul(h, w), o.Sub(gg, o.Mul(sigma, m)))};
      if (b.Code == CodeBandStop) g = {o.Sub(one, g.re), o.Neg(g.im)};
      return true;
    }
    case CodeDeadTime:
    case CodeSampleHold: return false;
    default: g = {o.Zero(), o.Zero()}; return true;  // a kind without a formula adds nothing
  }
}

// The smallest double at or above v. A point that leaves the code may do so on the safe side of a
// threshold: against it, a 64-bit load (one cheap instruction) stands in for the 80-bit one.
double AtLeast(long double v) {
  double d = static_cast<double>(v);
  if (static_cast<long double>(d) < v) d = std::nextafter(d, std::numeric_limits<double>::infinity());
  return d;
}

// The walk of RunPointProgram over p. Registers are followed by what they hold, so a register
// that still holds its starting +0 or 1 is read as fldz or fld1, as the start image has it.
bool WritePointOps(const PointProgram& p, const PreparedModel& prepared, PointOps& o) {
  // Leaving where q < floor or sqrt < pivot floor on a bound at or above the floor leaves every
  // point below it and a few more; a result keeps the exact floors.
  const int32_t floor = o.Double(AtLeast(kDenominatorFloor));
  const int32_t squaredFloor = o.Extended(kSquaredFloor);
  const int32_t squaredFloorAbove = o.Double(AtLeast(kSquaredFloor));
  std::vector<Complex> reg(static_cast<size_t>(p.registers), Complex{o.Zero(), o.Zero()});
  for (int32_t r : p.ones) reg[static_cast<size_t>(r)] = {o.One(), o.Zero()};
  const auto operand = [&](int32_t x) -> Complex {
    if (x == kOperandZero) return {o.Zero(), o.Zero()};
    if (x == kOperandOne) return {o.One(), o.Zero()};
    return reg[static_cast<size_t>(x)];
  };
  for (const ProgramRow& row : p.rows) {
    Complex g;
    if (!BlockValue(o, prepared.Blocks[static_cast<size_t>(row.block)], floor, g)) return false;
    for (int32_t k = row.termsBegin; k < row.termsEnd; ++k) {
      const ProgramTerm& t = p.terms[static_cast<size_t>(k)];
      const Complex e = operand(t.before);
      reg[static_cast<size_t>(t.reg)] = t.subtract ? o.Sub(e, g) : o.Add(e, g);
    }
  }
  for (size_t v = 0; v < p.pivots.size(); ++v) {
    const PointProgram::Column& column = p.pivots[v];
    const PointProgram::Candidate* rows = p.candidates.data() + column.candidatesBegin;
    const int32_t count = column.candidatesEnd - column.candidatesBegin;
    const int32_t chosen = p.choices[v] - static_cast<int32_t>(v);
    // Rows whose entry is a zero at every point: their square is +0, which neither wins nor lies
    // above the floor, so the op list passes them over.
    const auto absent = [&](int32_t k) {
      return rows[k].entry == kOperandZero || o.IsZero(operand(rows[k].entry));
    };
    if (chosen < 0 || chosen >= count || (chosen > 0 && absent(chosen))) return false;
    // The squares the op list compares: the first row's always, the others' where an entry can be
    // written.
    std::vector<int32_t> squared(static_cast<size_t>(count), -1);
    for (int32_t k = 0; k < count; ++k)
      if (k == 0 || !absent(k)) squared[static_cast<size_t>(k)] = o.Squared(operand(rows[k].entry));
    const int32_t best = squared[static_cast<size_t>(chosen)];
    // The running maximum with > ends at the chosen row exactly when it beats the first row and
    // every row before it that is not NaN, and no row after it beats it.
    if (chosen == 0) {
      for (int32_t k = 1; k < count; ++k)
        if (squared[static_cast<size_t>(k)] >= 0) o.Exit(Op::ExitIfGreater, squared[static_cast<size_t>(k)], best, MachineRun::NotHandled);
      o.Exit(Op::ExitIfGreater, o.Double(AtLeast(kPivotFloor)), o.Sqrt(best), MachineRun::NotHandled);
    } else {
      o.Exit(Op::ExitIfNotGreater, best, squared[0], MachineRun::NotHandled);
      for (int32_t k = 1; k < count; ++k) {
        if (k == chosen || squared[static_cast<size_t>(k)] < 0) continue;
        o.Exit(k < chosen ? Op::ExitIfGreaterEqual : Op::ExitIfGreater, squared[static_cast<size_t>(k)], best,
               MachineRun::NotHandled);
      }
    }
    // Every row that can hold an entry here is eliminated; a point where one lies at or below the
    // floor (the op list passes that row over) is left to the op list, as are the few just above.
    std::vector<int32_t> eliminated;
    for (int32_t k = 0; k < count; ++k) {
      if (k == chosen || absent(k)) continue;
      o.Exit(Op::ExitIfNotGreater, squared[static_cast<size_t>(k)], squaredFloorAbove, MachineRun::NotHandled);
      eliminated.push_back(k);
    }
    if (eliminated.empty()) continue;
    const Complex pivot = operand(column.pivot);
    const Complex pivotRhs = operand(column.rhs);
    const int32_t d = o.Squared(pivot);
    for (int32_t k : eliminated) {
      const PointProgram::Candidate& w = rows[k];
      // Quotient(entry, pivot), negated.
      const Complex a = operand(w.entry);
      const int32_t re = o.Add(o.Mul(a.re, pivot.re), o.Mul(a.im, pivot.im));
      const int32_t im = o.Sub(o.Mul(a.im, pivot.re), o.Mul(a.re, pivot.im));
      const Complex f{o.Neg(o.DivUnlessOne(re, d)), o.Neg(o.DivUnlessOne(im, d))};
      o.ExitIfNotFinite(f.re);
      o.ExitIfNotFinite(f.im);
      o.KnownFinite(f.re);
      o.KnownFinite(f.im);
      for (int32_t c = w.columnsBegin; c < w.columnsEnd; ++c) {
        const ProgramUpdate& u = p.columns[static_cast<size_t>(c)];
        reg[static_cast<size_t>(u.reg)] = o.Add(operand(u.before), o.Mul(f, reg[static_cast<size_t>(u.source)]));
      }
      reg[static_cast<size_t>(w.rhs)] = o.Add(operand(w.rhsBefore), o.Mul(f, pivotRhs));
    }
  }
  const Complex last = operand(p.last), rhs = operand(p.lastRhs);
  const int32_t d = o.Squared(last);
  o.Exit(Op::ExitIfGreater, squaredFloor, d, MachineRun::Singular);
  o.Store({o.Div(o.Add(o.Mul(rhs.re, last.re), o.Mul(rhs.im, last.im)), d),
           o.Div(o.Sub(o.Mul(rhs.im, last.re), o.Mul(rhs.re, last.im)), d)});
  return true;
}

// ---------------------------------------------------------------------------------------------
// Emission

// General registers of the entry's arguments, as ModRM r/m numbers.
constexpr uint8_t kConstantsBase = 7;  // rdi
constexpr uint8_t kScratchBase = 6;    // rsi
constexpr uint8_t kSigmaBase = 2;      // rdx
constexpr uint8_t kOmegaBase = 1;      // rcx
constexpr uint8_t kValueBase = 8;      // r8
constexpr size_t kSlotBytes = 16;
constexpr int32_t kStackSlots = 8;
// Beyond these a program is left to its op list: code larger than about the first-level
// instruction cache ran slower than the op list (measured on chains of lags), and costs more to make.
constexpr size_t kMaxOperations = 1 << 15;
constexpr size_t kMaxCodeBytes = 32 << 10;

constexpr int32_t kNever = std::numeric_limits<int32_t>::max();

// The values an emission step needs on the stack, which making room must not move off it.
struct Pins {
  std::array<int32_t, 6> v{};
  int32_t n = 0;
  Pins(std::initializer_list<int32_t> l) {
    for (int32_t x : l) v[static_cast<size_t>(n++)] = x;
  }
  Pins With(int32_t x) const {
    Pins p = *this;
    p.v[static_cast<size_t>(p.n++)] = x;
    return p;
  }
  bool Has(int32_t x) const { return std::find(v.begin(), v.begin() + n, x) != v.begin() + n; }
};

class StackEmitter {
 public:
  StackEmitter(const std::vector<Operation>& ops) : ops_(ops), first_(ops.size() + 1, 0), next_(ops.size()) {
    // The uses of each value in order, one list after the other.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < ops.size(); ++i) {
        const Operation& o = ops[i];
        int32_t seen[2];
        int32_t count = 0;
        for (int32_t v : {o.a, o.b}) {
          if (v < 0 || std::find(seen, seen + count, v) != seen + count) continue;
          seen[count++] = v;
          if (pass == 0)
            ++first_[static_cast<size_t>(v) + 1];
          else
            uses_[next_[static_cast<size_t>(v)]++] = static_cast<int32_t>(i);
        }
      }
      if (pass == 0) {
        for (size_t v = 0; v < ops.size(); ++v) first_[v + 1] += first_[v];
        uses_.resize(first_.back());
        for (size_t v = 0; v < ops.size(); ++v) next_[v] = first_[v];
      }
    }
    for (size_t v = 0; v < ops.size(); ++v) next_[v] = first_[v];
    home_.assign(ops.size(), -1);
  }

  bool Emit() {
    Bytes({0xF3, 0x0F, 0x1E, 0xFA});  // endbr64: a no-op where branch tracking is off
    for (size_t i = 0; i < ops_.size(); ++i) {
      at_ = static_cast<int32_t>(i);
      const Operation& o = ops_[i];
      if (Loadable(o.op)) continue;  // loaded where used
      switch (o.op) {
        case Op::Add: Binary(o, 0); break;
        case Op::Mul: Binary(o, 1); break;
        case Op::Sub: Binary(o, 4); break;
        case Op::Div: Binary(o, 6); break;
        case Op::Neg:
        case Op::Sqrt:
          ToTop(o.a, {});
          Bytes({0xD9, static_cast<uint8_t>(o.op == Op::Neg ? 0xE0 : 0xFA)});
          break;
        case Op::DivUnlessOne: DivUnlessOne(o); break;
        case Op::ExitIfGreater:
        case Op::ExitIfNotGreater:
        case Op::ExitIfGreaterEqual: Compare(o); break;
        case Op::ExitIfNotFinite: NotFinite(o); break;
        case Op::Store: Store(o); break;
        default: return false;
      }
      Retire(o);
      if (failed_) return false;
    }
    if (!stack_.empty()) return false;
    // The exits: pop what the stack holds there, then the code.
    for (const auto& [key, fixups] : exits_) {
      const int32_t target = static_cast<int32_t>(code_.size());
      for (int32_t k = 0; k < key.first; ++k) Bytes({0xDD, 0xD8});  // fstp st(0)
      Bytes({0xB8});
      Imm32(key.second);
      Bytes({0xC3});
      for (size_t at : fixups) {
        const int32_t rel = target - static_cast<int32_t>(at + 4);
        std::memcpy(&code_[at], &rel, 4);
      }
    }
    return true;
  }

  std::vector<uint8_t> code_;
  int32_t slots_ = 0;

 private:
  void Bytes(std::initializer_list<uint8_t> b) { code_.insert(code_.end(), b); }
  void Imm32(int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    code_.insert(code_.end(), b, b + 4);
  }
  // opcode, /digit, [base + disp32]
  void Memory(uint8_t opcode, uint8_t digit, uint8_t base, int32_t disp) {
    if (base >= 8) Bytes({0x41});  // REX.B: r8 and up
    Bytes({opcode, static_cast<uint8_t>(0x80 | digit << 3 | (base & 7))});
    Imm32(disp);
  }

  int32_t Depth() const { return static_cast<int32_t>(stack_.size()); }
  // st(i) of value v, -1 when it is not on the stack.
  int32_t Position(int32_t v) const {
    for (int32_t i = 0; i < Depth(); ++i)
      if (stack_[static_cast<size_t>(Depth() - 1 - i)] == v) return i;
    return -1;
  }
  int32_t& At(int32_t i) { return stack_[static_cast<size_t>(Depth() - 1 - i)]; }
  int32_t NextUse(int32_t v) const {
    const size_t k = next_[static_cast<size_t>(v)];
    return k < first_[static_cast<size_t>(v) + 1] ? uses_[k] : kNever;
  }
  // v is not read after the current operation.
  bool DiesHere(int32_t v) const {
    const size_t end = first_[static_cast<size_t>(v) + 1];
    return end > first_[static_cast<size_t>(v)] && uses_[end - 1] == at_;
  }
  bool Unused(int32_t v) const { return first_[static_cast<size_t>(v) + 1] == first_[static_cast<size_t>(v)]; }

  void Exchange(int32_t i) {
    if (i == 0) return;
    Bytes({0xD9, static_cast<uint8_t>(0xC8 + i)});  // fxch st(i)
    std::swap(At(0), At(i));
  }
  // Drops st(i): fstp st(i) moves the top into its place.
  void Remove(int32_t i) {
    Bytes({0xDD, static_cast<uint8_t>(0xD8 + i)});
    if (i > 0) At(i) = At(0);
    stack_.pop_back();
  }
  // Makes room for one more value, keeping the pinned ones on the stack.
  void Room(const Pins& pinned) {
    if (Depth() < kStackSlots) return;
    // The value read last, preferring one that can be loaded again without a store.
    int32_t victim = -1;
    int64_t farthest = -1;
    for (int32_t i = 0; i < Depth(); ++i) {
      const int32_t v = At(i);
      if (pinned.Has(v)) continue;
      const bool free = home_[static_cast<size_t>(v)] >= 0 || Loadable(ops_[static_cast<size_t>(v)].op);
      const int64_t next = NextUse(v) + (free ? int64_t{1} << 32 : 0);
      if (next > farthest) {
        farthest = next;
        victim = v;
      }
    }
    if (victim < 0) {
      failed_ = true;
      return;
    }
    const int32_t i = Position(victim);
    if (home_[static_cast<size_t>(victim)] < 0 && !Loadable(ops_[static_cast<size_t>(victim)].op)) {
      home_[static_cast<size_t>(victim)] = TakeSlot();
      Exchange(i);
      Memory(0xDB, 7, kScratchBase, home_[static_cast<size_t>(victim)] * static_cast<int32_t>(kSlotBytes));
      stack_.pop_back();
    } else {
      Remove(i);
    }
  }
  int32_t TakeSlot() {
    if (!freeSlots_.empty()) {
      const int32_t s = freeSlots_.back();
      freeSlots_.pop_back();
      return s;
    }
    return slots_++;
  }
  // Pushes v from where it lives off the stack; the caller has made room.
  void Load(int32_t v, int32_t as) {
    const Operation& o = ops_[static_cast<size_t>(v)];
    switch (o.op) {
      case Op::Zero: Bytes({0xD9, 0xEE}); break;
      case Op::One: Bytes({0xD9, 0xE8}); break;
      case Op::Double: Memory(0xDD, 0, kConstantsBase, o.slot * static_cast<int32_t>(kSlotBytes)); break;
      case Op::Extended: Memory(0xDB, 5, kConstantsBase, o.slot * static_cast<int32_t>(kSlotBytes)); break;
      case Op::Point: Memory(0xDB, 5, o.slot == 0 ? kSigmaBase : kOmegaBase, 0); break;
      default:
        if (home_[static_cast<size_t>(v)] < 0) {
          failed_ = true;
          return;
        }
        Memory(0xDB, 5, kScratchBase, home_[static_cast<size_t>(v)] * static_cast<int32_t>(kSlotBytes));
    }
    stack_.push_back(as);
  }
  // The current operation's result at st(0), starting as a's value: a itself where this is its last
  // use, else a copy.
  void ToTop(int32_t a, const Pins& pinned) {
    const int32_t result = at_;
    int32_t i = Position(a);
    if (i >= 0 && DiesHere(a)) {
      Exchange(i);
      At(0) = result;
      return;
    }
    Room(pinned.With(a));
    i = Position(a);
    // An 80-bit load costs several cycles: a point or an 80-bit constant read again later stays.
    const Op kind = ops_[static_cast<size_t>(a)].op;
    if (i < 0 && (kind == Op::Point || kind == Op::Extended) && !DiesHere(a)) {
      Load(a, a);
      Room(pinned.With(a));
      i = Position(a);
    }
    if (i >= 0) {
      Bytes({0xD9, static_cast<uint8_t>(0xC0 + i)});  // fld st(i)
      stack_.push_back(result);
    } else {
      Load(a, result);
    }
  }
  // b on the stack, loaded (and kept for its later uses) if it is not; returns its st index.
  int32_t OnStack(int32_t b, const Pins& pinned) {
    int32_t i = Position(b);
    if (i >= 0) return i;
    Room(pinned.With(b));
    Load(b, b);
    return 0;
  }

  // Register forms: D8 /d st(0) = st(0) op st(i); DC /d and DE /d (with pop) st(i) = st(0) op st(i).
  // The reversed digit swaps the operands of sub and div.
  static uint8_t Reversed(uint8_t digit) { return digit == 4 ? 5 : digit == 6 ? 7 : digit; }
  void Register(uint8_t opcode, uint8_t digit, int32_t i) {
    Bytes({opcode, static_cast<uint8_t>(0xC0 | digit << 3 | i)});
  }

  // result = a op b; digit is the x87 /digit: 0 add, 1 mul, 4 sub, 6 div. The result takes the
  // slot of an operand read for the last time where there is one, so no copy is made and dropped.
  void Binary(const Operation& o, uint8_t digit) {
    if (o.a == o.b) {
      ToTop(o.a, {});
      Register(0xD8, digit, 0);  // op st(0), st(0)
      return;
    }
    const int32_t result = at_;
    const Operation& b = ops_[static_cast<size_t>(o.b)];
    const bool aInPlace = Position(o.a) >= 0 && DiesHere(o.a);
    if (!aInPlace && Position(o.b) >= 0 && DiesHere(o.b)) {
      // b's slot at the top becomes the result: st(0) = a op st(0).
      Exchange(Position(o.b));
      At(0) = result;
      const Operation& a = ops_[static_cast<size_t>(o.a)];
      const int32_t i = Position(o.a);
      if (i >= 0) {
        Register(0xD8, Reversed(digit), i);
      } else if (a.op == Op::Double) {
        Memory(0xDC, Reversed(digit), kConstantsBase, a.slot * static_cast<int32_t>(kSlotBytes));  // m64 op st(0)
      } else {
        Room({result, o.a});
        Load(o.a, o.a);
        if (failed_) return;
        // st(j) = st(0) op st(j), the result where making room left it: a kept on the stack for
        // its later uses, else popped.
        const bool keep = !DiesHere(o.a) && a.op != Op::Zero && a.op != Op::One;
        Register(keep ? 0xDC : 0xDE, digit, Position(result));
        if (!keep) stack_.pop_back();
      }
      return;
    }
    ToTop(o.a, {o.b});
    if (failed_) return;
    int32_t j = Position(o.b);
    if (j >= 0) {
      if (DiesHere(o.b)) {
        // st(j) = st(0) op st(j), pop: the result in b's slot.
        Register(0xDE, digit, j);
        At(j) = result;
        stack_.pop_back();
      } else {
        Register(0xD8, digit, j);  // st(0) = st(0) op st(j)
      }
      return;
    }
    if (b.op == Op::Double) {
      Memory(0xDC, digit, kConstantsBase, b.slot * static_cast<int32_t>(kSlotBytes));  // st(0) op m64
      return;
    }
    Room({result, o.b});
    Load(o.b, o.b);
    if (failed_) return;
    j = Position(result);
    // st(j) = st(j) op st(0): b kept on the stack for its later uses, else popped.
    if (DiesHere(o.b) || b.op == Op::Zero || b.op == Op::One) {
      Register(0xDE, Reversed(digit), j);
      stack_.pop_back();
    } else {
      Register(0xDC, Reversed(digit), j);
    }
  }

  void DivUnlessOne(const Operation& o) {
    ToTop(o.a, {o.b});
    const int32_t result = at_;
    OnStack(o.b, {result});
    Room({result, o.b});
    if (failed_) return;
    Bytes({0xD9, 0xE8});  // fld1
    stack_.push_back(-1);
    Bytes({0xDF, static_cast<uint8_t>(0xE8 + Position(o.b))});  // fucomip: 1 against b
    stack_.pop_back();
    Exchange(Position(result));
    // Unordered or not equal: divide.
    Bytes({0x7A, 0x02, 0x74, 0x02, 0xD8, static_cast<uint8_t>(0xF0 + Position(o.b))});
  }

  void Jump(uint8_t condition, MachineRun code) {
    Bytes({0x0F, condition});
    exits_[{Depth(), static_cast<int32_t>(code)}].push_back(code_.size());
    Imm32(0);
  }

  // st(0) = a against b, popped; the exit on the condition.
  void Compare(const Operation& o) {
    OnStack(o.b, {o.a});
    const int32_t i = Position(o.a);
    if (i >= 0 && DiesHere(o.a)) {
      Exchange(i);
      At(0) = at_;
    } else {
      ToTop(o.a, {o.b});
    }
    if (failed_) return;
    Bytes({0xDF, static_cast<uint8_t>(0xE8 + Position(o.b))});  // fucomip
    stack_.pop_back();
    // ja: ordered and greater; jbe: not greater (unordered included); jae: ordered and not less.
    const uint8_t condition = o.op == Op::ExitIfGreater ? 0x87 : o.op == Op::ExitIfNotGreater ? 0x86 : 0x83;
    Jump(condition, o.exit);
  }

  // x - x is +0 for a finite x and NaN otherwise; NaN compares unordered with itself.
  void NotFinite(const Operation& o) {
    ToTop(o.a, {});
    if (failed_) return;
    Bytes({0xD8, 0xE0});  // fsub st(0), st(0)
    Bytes({0xDF, 0xE8});  // fucomip st(0), st(0)
    stack_.pop_back();
    Jump(0x8A, o.exit);  // jp
  }

  void Store(const Operation& o) {
    const int32_t parts[] = {o.a, o.b};
    for (int32_t k = 0; k < 2; ++k) {
      ToTop(parts[k], {parts[1 - k]});
      if (failed_) return;
      Memory(0xDB, 7, kValueBase, k * static_cast<int32_t>(kSlotBytes));
      stack_.pop_back();
    }
    for (int32_t v : parts) {
      next_[static_cast<size_t>(v)] = first_[static_cast<size_t>(v) + 1];
      const int32_t i = Position(v);
      if (i >= 0) Remove(i);
    }
    Bytes({0x31, 0xC0, 0xC3});  // xor eax, eax; ret
  }

  // After an operation: its operands move on to their next use, those it read last leave the stack
  // and give back their slot, and a result nothing reads is dropped.
  void Retire(const Operation& o) {
    for (int32_t v : {o.a, o.b}) {
      if (v < 0) continue;
      auto& k = next_[static_cast<size_t>(v)];
      const size_t end = first_[static_cast<size_t>(v) + 1];
      while (k < end && uses_[k] <= at_) ++k;
      if (k < end) continue;
      const int32_t i = Position(v);
      if (i >= 0) Remove(i);
      if (home_[static_cast<size_t>(v)] >= 0) {
        freeSlots_.push_back(home_[static_cast<size_t>(v)]);
        home_[static_cast<size_t>(v)] = -1;
      }
    }
    if (Unused(at_)) {
      const int32_t i = Position(at_);
      if (i >= 0) Remove(i);
    }
  }

  const std::vector<Operation>& ops_;
  std::vector<size_t> first_;   // uses of value v: uses_[first_[v] .. first_[v + 1])
  std::vector<int32_t> uses_;
  std::vector<size_t> next_;    // the next of them not yet passed
  std::vector<int32_t> home_;  // scratch slot of a spilled value, -1 for none
  std::vector<int32_t> freeSlots_;
  std::vector<int32_t> stack_;  // values, st(0) last
  std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> exits_;  // (depth, code) -> rel32 fixups
  int32_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

PointMachineCode::PointMachineCode(void* code, size_t mappedBytes, size_t codeBytes, std::vector<long double> constants,
                                   int32_t scratchSlots)
    : code_(code),
      mappedBytes_(mappedBytes),
      codeBytes_(codeBytes),
      entry_(reinterpret_cast<Entry>(code)),
      constants_(std::move(constants)),
      scratchSlots_(scratchSlots) {}

PointMachineCode::~PointMachineCode() {
#ifdef TAVO_POINT_MACHINE_CODE
  munmap(code_, mappedBytes_);
#endif
}

bool PointMachineCodeSupported() {
#ifdef TAVO_POINT_MACHINE_CODE
  return LDBL_MANT_DIG == 64 && sizeof(long double) == kSlotBytes;
#else
  return false;
#endif
}

std::shared_ptr<const PointMachineCode> CompilePointProgram(const PointProgram& p, const PreparedModel& prepared) {
#ifdef TAVO_POINT_MACHINE_CODE
  if (!PointMachineCodeSupported() || p.registers <= 0) return nullptr;
  PointOps ops;
  if (!WritePointOps(p, prepared, ops) || ops.ops.size() > kMaxOperations) return nullptr;
  StackEmitter emitter(ops.ops);
  if (!emitter.Emit() || emitter.code_.size() > kMaxCodeBytes) return nullptr;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t bytes = (emitter.code_.size() + page - 1) / page * page;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  std::memcpy(memory, emitter.code_.data(), emitter.code_.size());
  if (mprotect(memory, bytes, PROT_READ | PROT_EXEC) != 0) {
    munmap(memory, bytes);
    return nullptr;
  }
  if (ops.constants.empty()) ops.constants.push_back(0);
  return std::make_shared<const PointMachineCode>(memory, bytes, emitter.code_.size(), std::move(ops.constants),
                                                  std::max(emitter.slots_, 1));
#else
  (void)p;
  (void)prepared;
  return nullptr;
#endif
}

}  // namespace tavo
