// tavo-pictures: the commands of tavo-cli that draw pictures. tavo-cli hands them over to this
// program, so that the commands on the pure core never load the drawing libraries.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/pictures/picture_commands.h"
#include "cli/standard_output.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  tavo::ReserveStandardStreams();
  std::vector<std::string> words(argv + 1, argv + argc);
  const bool known = !words.empty() && (words[0] == "plot" || words[0] == "freq" || words[0] == "surface" ||
                                        words[0] == "render");
  if (!known) {
    // tavo-cli calls this program; a person calls tavo-cli.
    std::fputs("Aufruf: tavo-cli plot|freq|surface|render ... (siehe tavo-cli --help)\n", stderr);
    return tavo::kExitUsage;
  }
  const std::vector<std::string> rest(words.begin() + 1, words.end());
  return tavo::FinishStandardOutput(tavo::RunPictureCommand(words[0], argc, argv, rest));
}
