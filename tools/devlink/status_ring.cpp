/*
 * Copies each status message into the next slot of one process-wide ring and posts that slot's
 * address to one or two windows. The mutex covers both the copy and the posts, so two threads
 * never share a slot. DevStatus_PostJobEnd builds a zeroed message and goes through the same path.
 */
#include "tools/devlink/status_ring.h"

#include <cstring>
#include <mutex>

#include "platform/user/message.h"

namespace {

struct Ring {
  std::mutex lock;
  unsigned next = 0;
  DevStatusMsg slots[kDevStatusRingSlots];
};

Ring& TheRing() {
  static Ring ring;
  return ring;
}

}  // namespace

BOOL DevStatus_Post(HWND window, const DevStatusMsg& message, HWND also) {
  Ring& ring = TheRing();
  std::lock_guard<std::mutex> hold(ring.lock);
  // The counter is unsigned and 2^32 is a multiple of 1024, so slots keep cycling evenly after it
  // wraps. For example, next 1025 gives slot 1.
  DevStatusMsg* slot = &ring.slots[ring.next++ % kDevStatusRingSlots];
  std::memcpy(slot, &message, sizeof message);
  auto lparam = static_cast<LPARAM>(reinterpret_cast<uintptr_t>(&slot->lead));
  BOOL ok = TRUE;
  // Each post is made even when an earlier one failed, because the post is evaluated before `&&
  // ok`.
  if (also && also != window) ok = PostMessageA(also, kDevStatusWindowMessage, 0, lparam) && ok;
  ok = PostMessageA(window, kDevStatusWindowMessage, 0, lparam) && ok;
  return ok;
}

BOOL DevStatus_PostJobEnd(HWND window, int16_t sub_state) {
  DevStatusMsg message{};
  message.kind = kDevStatusKind;
  message.state = kDevStateJobEnd;
  message.sub_state = sub_state;
  return DevStatus_Post(window, message);
}
