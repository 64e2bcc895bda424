// The picture commands run in tavo-pictures beside tavo-cli: the light commands never load the
// drawing libraries.
#pragma once

namespace tavo {

// Replaces this process by tavo-pictures from tavo-cli's own folder with the same arguments.
// Returns only when that fails, with the exit status after a message on stderr.
int HandOverToPictures(char** argv);

}  // namespace tavo
