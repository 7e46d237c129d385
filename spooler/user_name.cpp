/*
 * Copies the logged-on user's name into a buffer, cut between characters.
 */
#include "spooler/user_name.h"

#include <cstring>

#include "platform/kernel/system.h"
#include "platform/kernel/text.h"

int VekSys_UserName(char* out, int size) {
  if (!out || size < 1) return -9580;
  out[0] = 0;
  char name[127];
  DWORD length = sizeof name;
  if (!GetUserName(name, &length)) return -9581;
  name[sizeof name - 1] = 0;
  size_t keep = 0;
  const size_t limit = static_cast<size_t>(size) - 1;
  for (const char* p = name; *p;) {
    size_t n = Kernel_CharLen(p);
    // With size 4 and the name "ab" followed by a double-byte character, 2 + 2 > 3, so only "ab"
    // is kept.
    if (n == 0 || keep + n > limit) break;
    keep += n;
    p += n;
  }
  std::memcpy(out, name, keep);
  out[keep] = 0;
  return 0;
}
