/*
 * Reads the settings chosen by parts_ in the constructor and writes the same ones back in the
 * destructor; XorSegment, for one, resets write mode and colour itself.
 */
#include "draw/kept_settings.h"

namespace tavo {

KeptSettings::KeptSettings(Device& d, unsigned parts) : d_(d), parts_(parts) {
  if (parts_ & View) view_ = GetViewSettings(d_);
  if (parts_ & Line) GetLineSettings(d_, style_, pattern_, thickness_);
  if (parts_ & Text) text_ = GetTextSettings(d_);
}

KeptSettings::~KeptSettings() {
  if (parts_ & View) SetViewPort(d_, view_.x1, view_.y1, view_.x2, view_.y2, view_.clip);
  if (parts_ & Text) SetTextSettings(d_, text_);
  if (parts_ & Line) SetLineStyle(d_, style_, pattern_, thickness_);
}

}  // namespace tavo
