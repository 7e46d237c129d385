/*
 * Picks the presenter mode from an environment word, else a configuration word, and decides from
 * it whether to present on X.
 */
#include "platform/user/x11/x11_mode.h"

#include "platform/kernel/text.h"

namespace x11 {

// A set, non-empty env wins even over conf; env "" with conf "X11" gives X11, since matching
// ignores case.
PresentMode ModeFrom(const char* env, const std::optional<std::string>& conf, std::string* warning) {
  std::string word;
  if (env != nullptr && *env != '\0') word = env;
  else if (conf) word = *conf;
  if (word.empty() || Kernel_EqualNoCase(word, "auto")) return PresentMode::Auto;
  if (Kernel_EqualNoCase(word, "x11")) return PresentMode::X11;
  if (Kernel_EqualNoCase(word, "off")) return PresentMode::Off;
  if (warning) *warning = "unknown presenter \"" + word + "\" (auto, x11 or off): taken as auto";
  return PresentMode::Auto;
}

bool WantsDisplay(PresentMode mode, const char* display) {
  switch (mode) {
    case PresentMode::Off: return false;
    case PresentMode::X11: return true;
    // Auto presents only when the display value is set and non-empty.
    case PresentMode::Auto: return display != nullptr && *display != '\0';
  }
  return false;
}

}  // namespace x11
