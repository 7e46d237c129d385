// Whether a process presents its windows on X.
#pragma once

#include <optional>
#include <string>

namespace x11 {

enum class PresentMode { Auto, X11, Off };

// The mode the environment value (VEK_PRESENT, null when unset) or else the
// configuration value names; an unknown word is reported in *warning and
// counts as auto.
PresentMode ModeFrom(const char* env, const std::optional<std::string>& conf, std::string* warning);
// Whether to present: x11 always tries, auto when a display is named.
bool WantsDisplay(PresentMode mode, const char* display);

}  // namespace x11
