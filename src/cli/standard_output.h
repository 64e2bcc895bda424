// Standard output of tavo-cli: output that cannot be written (a full disk, a closed stream, a
// device that refuses it) is an error of the command, never a silent success.
#pragma once

#include <string_view>

namespace tavo {

// Call first in main: a standard stream the caller closed is taken by a read-only /dev/null, so
// no file the program opens lands on it and every write to it fails.
void ReserveStandardStreams();

// Writes to stdout; false (and the error kept for the final report) when the bytes cannot go out.
bool WriteStandardOutput(std::string_view bytes);

// Call last in main: flushes and closes stdout. When any write to it failed, one line on stderr
// says so with the system's reason, and the exit status becomes 2.
int FinishStandardOutput(int status);

}  // namespace tavo
