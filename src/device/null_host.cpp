/*
 * Owns the white raster and takes its ticks from a monotonic clock, so changes to the system time
 * do not disturb them.
 */
#include "device/null_host.h"

#include <QImage>

namespace tavo {

NullHost::NullHost(int width, int height)
    : image_(std::make_unique<QImage>(width, height, QImage::Format_RGB32)), start_(std::chrono::steady_clock::now()) {
  image_->fill(0xFFFFFFu);
}

// Defined here because deleting the image needs the complete QImage type.
NullHost::~NullHost() = default;

uint32_t NullHost::tickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  return static_cast<uint32_t>(ms.count());
}

}  // namespace tavo
