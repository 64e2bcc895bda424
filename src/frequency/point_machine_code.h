// A point program turned into x86-64 machine code: the same 80-bit operations on the same operands
// as RunPointProgram does for one point, with the values held on the x87 register stack between
// them instead of going through memory. Where the op list would take a rare path (a block on its
// own pole, a row whose entry is too small to eliminate, a pivot other than the program's, a
// factor that is not finite) the code reports that it did not handle the point, and the caller
// runs the op list, so the bits are those of the op list by construction.
//
// Only fixed instruction patterns are emitted; the model's numbers are read from a table in
// ordinary memory. The code is written into a private mapping that is then made read+execute,
// never writable and executable at once. It leaves the x87 stack empty on every exit and does not
// touch the control word, so it runs in the caller's precision and rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "frequency/solver_programs.h"

namespace tavo {

enum class MachineRun : int32_t { Solved = 0, Singular = 1, NotHandled = 2 };

class PointMachineCode {
 public:
  using Entry = int32_t (*)(const void* constants, void* scratch, const long double* sigma, const long double* omega,
                            void* value);
  PointMachineCode(void* code, size_t mappedBytes, size_t codeBytes, std::vector<long double> constants,
                   int32_t scratchSlots);
  ~PointMachineCode();
  PointMachineCode(const PointMachineCode&) = delete;
  PointMachineCode& operator=(const PointMachineCode&) = delete;

  // The point at sigma + j*omega; scratch holds at least ScratchSlots() values. value is written on
  // Solved only.
  MachineRun Run(const long double& sigma, const long double& omega, ComplexValue* scratch, ComplexValue& value) const {
    return static_cast<MachineRun>(entry_(constants_.data(), scratch, &sigma, &omega, &value));
  }
  int32_t ScratchSlots() const { return scratchSlots_; }
  size_t CodeBytes() const { return codeBytes_; }
  const void* Code() const { return code_; }

 private:
  void* code_;
  size_t mappedBytes_, codeBytes_;
  Entry entry_;
  std::vector<long double> constants_;  // 16-byte slots: 80-bit values, or a double in the first 8 bytes
  int32_t scratchSlots_;
};

// Whether this build and machine can run generated code at all (x86-64 with the 80-bit long double).
bool PointMachineCodeSupported();

// The machine code for program p over the blocks it was built from; null where a block kind has no
// pattern here (dead time, sample-and-hold), the program is too large to gain from code, the
// target cannot run it or no executable memory could be had. The op list then serves every point.
std::shared_ptr<const PointMachineCode> CompilePointProgram(const PointProgram& p, const PreparedModel& prepared);

}  // namespace tavo
