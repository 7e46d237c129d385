// Change notification for folders whose listings are kept. The kernel
// queues an event within the very call that changes a folder, so a lookup
// that first reads the queue sees every change finished before it, however
// fast the folder changes and whichever process changes it.
#pragma once

#include <functional>
#include <string>

class KernelFolderWatch {
 public:
  struct Event {
    int wd = -1;
    bool gone = false;      // the watch ended (folder deleted, unmounted, removed)
    bool overflow = false;  // events were lost: nothing watched can be trusted
    // What the change left of the name, where the event alone tells it: a
    // name made or renamed to is there after it, a deleted one is not. A
    // name renamed away may still be there (two names exchanged).
    bool made = false;
    bool deleted = false;
    std::string name;  // the entry that changed, native; empty for the folder
  };

  // A watch on the folder open as dir_fd; -1 when none can be had (no
  // inotify, the user's watch limit reached).
  int add(int dir_fd);
  void remove(int wd);
  // Every event queued so far, without waiting.
  void drain(const std::function<void(const Event&)>& each);
  // In a child of fork: the queue is shared with the parent, whose events
  // the child must not take. The child starts its own when it needs one.
  void abandon();

 private:
  int fd_ = -1;
  bool tried_ = false;
};
