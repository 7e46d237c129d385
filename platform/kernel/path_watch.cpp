#include "platform/kernel/path_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Entries made, removed or renamed in the folder, and the folder's own end.
// Changes of contents and attributes do not change the names.
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

}  // namespace

int KernelFolderWatch::add(int dir_fd) {
  if (fd_ < 0 && !tried_) {
    tried_ = true;
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  }
  if (fd_ < 0) return -1;
  // Through the descriptor, so that the watch is on the very folder that
  // was opened even if its path now names another.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", dir_fd);
  return ::inotify_add_watch(fd_, path, kMask);
}

void KernelFolderWatch::remove(int wd) {
  if (fd_ >= 0 && wd >= 0) ::inotify_rm_watch(fd_, wd);
}

void KernelFolderWatch::drain(const std::function<void(const Event&)>& each) {
  if (fd_ < 0) return;
  alignas(struct inotify_event) char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EAGAIN: nothing more queued
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
      struct inotify_event head;
      std::memcpy(&head, buffer + at, sizeof head);
      Event event;
      event.wd = head.wd;
      event.overflow = head.mask & IN_Q_OVERFLOW;
      event.gone = head.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT);
      event.made = head.mask & (IN_CREATE | IN_MOVED_TO);
      event.deleted = head.mask & IN_DELETE;
      if (head.len) event.name = buffer + at + sizeof head;  // zero-padded
      each(event);
      at += static_cast<ssize_t>(sizeof head + head.len);
    }
    // A read takes every queued event that fits: room left for the largest
    // event means the queue was empty after it, and asking again would
    // only be told so.
    if (static_cast<size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
  }
}

void KernelFolderWatch::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  tried_ = false;
}
