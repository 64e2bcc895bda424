// The window program set up on a surface nobody sees, for the commands that draw pictures: white,
// black pen, the whole viewport, the options of TAVO.ini in the current directory; messages on
// stderr, questions answered no.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/console_host.h"
#include "ui/app_context.h"

namespace tavo {

struct OffscreenProgram {
  OffscreenProgram(int32_t width, int32_t height);
  ConsoleHost host;
  std::unique_ptr<App> app;

  // The surface as it stands, as PNG, written whole or not at all; false with the reason (German,
  // UTF-8) when the file cannot be written.
  bool SavePng(const std::string& path, std::string& error);
  // A part of the surface as PNG bytes; false when it cannot be encoded.
  bool EncodePng(int32_t x, int32_t y, int32_t width, int32_t height, std::string& bytes);
};

// "PATH kann nicht geschrieben werden! (REASON)" in Windows-1252, for SayFor.
std::string PictureWriteFailure(const std::string& path, const std::string& error);

}  // namespace tavo
