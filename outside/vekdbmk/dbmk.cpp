/*
 * Turns the words after the program name into a DbmkRequest, then converts one drawing file into
 * another. Dbmk_ParseArguments needs 4 arguments, or 5 when a parameter file is given. The last
 * argument is always the /D0 or /D1 flag. Dbmk_Convert checks the source, loads it, and clears a
 * STEP extension level only at level 0. It then saves the target and returns one of the kDbmk exit
 * codes.
 */
#include "outside/vekdbmk/dbmk.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "drawlib/drawing_file_check.h"
#include "maker/drawdb/drawing.h"
#include "platform/kernel/error_text.h"

namespace {

// Header offset of the extension level's length byte; the level text starts at the next byte.
constexpr int kExtendLevelAt = drawdb_hdr::kExtendLevel;

// strtol skips leading blanks, but errno catches overflow and *end rejects trailing text: "4"
// gives 4, "4x" and "-1" fail.
bool ParseLevel(const char* text, int* level) {
  if (!text || !*text) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != 0 || value < 0 || value > 255) return false;
  *level = static_cast<int>(value);
  return true;
}

// Case-insensitive, so "/d0" is accepted; *keep is written only on a match.
bool IsKeepFlag(const char* text, bool* keep) {
  if (strcasecmp(text, "/D0") == 0) return *keep = false, true;
  if (strcasecmp(text, "/D1") == 0) return *keep = true, true;
  return false;
}

bool IsStep(const DrawDbDrawing& d) {
  // The length byte is capped at 7, so at most 7 bytes after it are read.
  const int length = std::min<int>(d.header[kExtendLevelAt], 7);
  const std::string level(reinterpret_cast<const char*>(d.header.data()) + kExtendLevelAt + 1, length);
  return strcasecmp(level.c_str(), "STEP") == 0;
}

}  // namespace

bool Dbmk_ParseArguments(int argc, const char* const* argv, DbmkRequest* out, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  // argc excludes the program name: {a, b, 0, /D0} is 4. With 6 arguments, argv[4] is the one
  // named.
  if (argc < 4) return fail("SOURCE, TARGET, LEVEL and /D0 or /D1 are needed");
  if (argc > 5) return fail(std::string("unknown argument '") + argv[4] + "'");
  DbmkRequest r;
  r.source = argv[0];
  r.target = argv[1];
  if (r.source.empty() || r.target.empty()) return fail("SOURCE and TARGET must not be empty");
  if (!ParseLevel(argv[2], &r.level)) return fail(std::string("LEVEL '") + argv[2] + "' is no level 0..255");
  if (!IsKeepFlag(argv[argc - 1], &r.keep))
    return fail(std::string("the last argument '") + argv[argc - 1] + "' is not /D0 or /D1");
  if (argc == 5) r.parameters = argv[3];
  *out = r;
  return true;
}

int Dbmk_Convert(const DbmkRequest& request, std::string* why) {
  const std::string source = Kernel_UserPath(request.source.c_str());
  // The drawing check runs before DrawDb_Load, so its reason wins. The mapped source path only
  // feeds messages.
  const std::string not_drawing = VekDb_WhyNotDrawing(request.source.c_str());
  if (!not_drawing.empty()) {
    if (why) *why = not_drawing;
    return kDbmkUnreadable;
  }
  DrawDbDrawing d;
  std::string error;
  if (!DrawDb_Load(request.source, &d, &error)) {
    if (why) *why = "cannot read " + source + ": " + error;
    return kDbmkUnreadable;
  }
  // Any other level, or a non-STEP drawing, is saved exactly as loaded.
  if (request.level == 0 && IsStep(d)) DrawDb_SetExtendLevel(&d, "");
  if (!DrawDb_Save(request.target, d, &error)) {
    if (why) *why = "cannot write " + Kernel_UserPath(request.target.c_str()) + ": " + error;
    return kDbmkNotWritten;
  }
  return kDbmkDone;
}
