// The grid of |G(sigma + j*omega)| for the 3D surface and its two files.
//
//   ComputeGrid      n x n heights, written to "3DDATEN.DPL" (40-byte records) and "3D_dat.txt"
//   FindHeightRange  smallest and largest height in the binary file
//   Normalize        every record written again with x, y, z in [0, 1]
//   ComputeNormalizedGrid  the three in one, the binary file normalized before it takes its name
//   ReadSurfacePoint the normalized points for the drawing
//
// Heights: |G| limited to 100, then to the pole limit. A point on a pole of G gets the cap: the
// solver finds the system singular there, or its value is not finite. A point on a block's own pole
// takes the limit of G there (SolvePoint), so a pole of a block that the loop cancels, or of a
// block that nothing feeds, raises nothing. So every height depends on its point alone, whatever
// order and thread evaluate it.
//
// Record layout (little-endian): sigma, frequency, height as 80-bit reals at 0, 10, 20; two zero
// bytes; i (frequency index) and j (sigma index) as int32 at 32 and 36. Record (i, j) is number
// (i - 1) * n + (j - 1).
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frequency/complex_solver.h"
#include "frequency/frequency_model.h"
#include "text/output_file.h"

namespace tavo {

constexpr const char* kSurfaceBinaryFileName = "3DDATEN.DPL";
constexpr const char* kSurfaceTextFileName = "3D_dat.txt";
constexpr int kSurfaceRecordSize = 40;
constexpr long double kSurfaceHeightCap = 100.0L;

struct SurfaceRecord {
  long double x = 0;  // sigma (panel unit), normalized: [0, 1]
  long double y = 0;  // frequency (panel unit), normalized: [0, 1]
  long double z = 0;  // height, normalized: [0, 1]
  int32_t i = 0;      // frequency index 1..n
  int32_t j = 0;      // sigma index 1..n
};

void EncodeSurfaceRecord(const SurfaceRecord& record, unsigned char out[kSurfaceRecordSize]);
SurfaceRecord DecodeSurfaceRecord(const unsigned char in[kSurfaceRecordSize]);

// " 1.000E+0000": sign or blank, one digit, 3 decimals, a signed 4-digit exponent.
std::string SurfaceRealText(long double value);
// sigma, frequency, height, i in 4, j in 4, separated by two blanks, ended by CR LF.
std::string SurfaceTextLine(const SurfaceRecord& record);
void AppendSurfaceTextLine(std::string& out, const SurfaceRecord& record);

// |G| at one point limited to 100, with a pole point at exactly 100. value, when given, receives
// G as the solver left it (for the progress caption).
long double SurfaceMagnitude(const FrequencyModel& model, PointSolverStorage& storage, long double sigma,
                             long double omega, ComplexValue* value = nullptr);

// SurfaceMagnitude at (sigmas[k], omegas[k]) for k < count, one after the other, into heights[k]
// and values[k]; the solver prepares the model once for them all.
void SurfaceMagnitudes(const FrequencyModel& model, PointSolverStorage& storage, const long double* sigmas,
                       const long double* omegas, long double* heights, ComplexValue* values, int32_t count);

struct SurfaceGridRequest {
  // Ranges in the panel's unit; the evaluation multiplies them by unitFactor (2 pi for Hz).
  long double x1 = -4, x2 = 0;  // sigma
  long double y1 = 0, y2 = 4;   // frequency
  int32_t n = 25;               // points per axis, at least 2
  long double unitFactor = 6.2831855f;
  long double poleLimit = 2.0L;
  int32_t threads = 1;  // 0: as many as the work is worth (GridThreadCount)
  // Asked on the caller's thread after every row written; true stops the grid: both files are
  // removed unfinished, their targets keep what they held, and ComputeGrid returns false with an
  // empty reason.
  std::function<bool()> cancelled;
};

// Threads for a grid of this many points: one per 32768 points, at most one per core; a small grid
// is computed on the caller's thread alone.
int32_t GridThreadCount(int64_t points);

// The grid's two files. Each is written under a unique temporary name beside its target and takes
// the name when it is complete; Normalize writes a new binary file in the same way. The binary file
// stays open (binary), so the height range, the normalization and the drawing read what this run
// wrote whatever another run has put under the name since, and nobody truncates it while it is
// mapped.
struct SurfaceGridFiles {
  std::string binaryPath = kSurfaceBinaryFileName;
  std::string textPath = kSurfaceTextFileName;
  std::shared_ptr<OutputFile> binary;  // this run's binary file, from ComputeGrid on
};

// Evaluates and writes the grid. Frequency and sigma advance by repeated addition of their steps
// in 80-bit reals, sigma restarting from x1 on every row. Rows are shared among the threads; the
// files are the same byte for byte whatever their number. lastPointIndex counts the points
// (LastPointIndex); progress, called on the caller's thread in point order, gets the two captions
// for every point whose index is a multiple of 40. False with the reason (German, UTF-8) when a file
// cannot be written whole; neither file then replaces what was there.
bool ComputeGrid(const FrequencyModel& model, const SurfaceGridRequest& request, SurfaceGridFiles& files,
                 int32_t& lastPointIndex, const PointProgressFn& progress, std::string& error);

struct HeightRange {
  long double zMax = 0;
  long double zMin = 0;
};

// ComputeGrid, FindHeightRange and Normalize in one, to the same files and range: the binary file is
// normalized in place before it takes its name, so it is written once and a raw grid never stands
// under the name. When a file cannot be written whole, or the binary file not read back, neither
// file replaces what was there.
bool ComputeNormalizedGrid(const FrequencyModel& model, const SurfaceGridRequest& request, SurfaceGridFiles& files,
                           int32_t& lastPointIndex, const PointProgressFn& progress, HeightRange& range,
                           std::string& error);

// The range of the heights of the n x n records.
bool FindHeightRange(SurfaceGridFiles& files, int32_t n, HeightRange& range, std::string& error);

// x := (sigma - x1) / (x2 - x1), y := (f - y1) / (y2 - y1), z := (height - zMin) / (zMax - zMin) for
// every record, into a new binary file that replaces binaryPath. An empty range maps to 0: a flat
// surface lies flat on the floor.
bool Normalize(SurfaceGridFiles& files, int32_t n, long double x1, long double x2, long double y1,
               long double y2, const HeightRange& range, std::string& error);

// The normalized points of the file for DrawSurface, read as the drawing asks for them. A point
// that cannot be read is (0, 0, 0) and marks the reader failed.
// The binary file mapped into memory: the drawing reads its points curve by curve in any order, and
// a read per point would cost a system call each.
struct SurfacePointFile {
  SurfacePointFile() = default;
  SurfacePointFile(const SurfacePointFile&) = delete;
  SurfacePointFile& operator=(const SurfacePointFile&) = delete;
  ~SurfacePointFile();
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  int32_t n = 0;
  bool failed = false;
  // Reads since the mapped pages were last given back: a drawing that reads the largest grid's
  // 1 GB keeps no more than some hundred MB of it resident.
  uint32_t readsSinceRelease = 0;
};
// From a file on disk (a regular file only), or from this run's binary file.
bool OpenSurfacePoints(SurfacePointFile& file, const std::string& binaryPath, int32_t n, std::string& error);
bool OpenSurfacePoints(SurfacePointFile& file, const SurfaceGridFiles& files, int32_t n, std::string& error);
SurfaceRecord ReadSurfacePoint(SurfacePointFile& file, int32_t i, int32_t j);

}  // namespace tavo
