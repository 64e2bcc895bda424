// Qt wants a private runtime folder and complains on stderr when the session has none (root on a
// console, CI). The programs name one before they start Qt.
#pragma once

namespace tavo {

void EnsureRuntimeFolder();

}  // namespace tavo
