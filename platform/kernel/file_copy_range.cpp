// Copying a span of one open file into another.
//
// The kernel's own copy (copy_file_range) runs on one thread and moves the
// pages through a pipe: between two files in the page cache it reaches about
// a third of memory speed. A large span between regular files goes instead
// in parts on a few threads, each reading a piece into a buffer of its own
// and writing it out: the reads run side by side, and only the writes queue
// on the target's inode lock, so the copy takes about as long as its writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/system.h"

namespace {

// Below this a span is one kernel copy: threads cost more than they save.
constexpr uint64_t kPartedFrom = 8ull << 20;
// At least this much for each thread, at most this many threads: past four
// the writes, which one thread does at a time, are the whole copy.
constexpr uint64_t kPartBytes = 4ull << 20;
constexpr unsigned kMostParts = 4;
// A piece fits the core's own cache, so the write reads what the read left.
constexpr size_t kPieceBytes = 1u << 20;

// Not an errno: the files cannot be copied between in the kernel, and
// nothing moved.
constexpr int kNotInKernel = -1;

// The copy in the kernel: 0, kNotInKernel, or the errno of the failure.
int KernelCopy(int in, uint64_t from, int out, uint64_t to, uint64_t count) {
  bool moved = false;
  while (count > 0) {
    loff_t at_in = static_cast<loff_t>(from), at_out = static_cast<loff_t>(to);
    const ssize_t n = ::copy_file_range(in, &at_in, out, &at_out, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      moved = true;
      from += static_cast<uint64_t>(n);
      to += static_cast<uint64_t>(n);
      count -= static_cast<uint64_t>(n);
      continue;
    }
    // EXDEV (other file systems before 5.19), ENOSYS, EOPNOTSUPP, and EINVAL
    // for overlapping ranges of one file: the buffered copy still can.
    const int err = n < 0 ? errno : EIO;
    if (!moved && (err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL)) return kNotInKernel;
    return err;
  }
  return 0;
}

// Calls io(done) until want bytes are done, io returning what one pread or
// pwrite did: 0 or the error (EIO for a file that ends first).
template <typename Io>
int Whole(size_t want, Io io) {
  for (size_t done = 0; done < want;) {
    const ssize_t n = io(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// One part through a buffer: 0 or the error (EIO for a source that ends
// before the part does).
int BufferedCopy(int in, uint64_t from, int out, uint64_t to, uint64_t count, const std::atomic<bool>& stop) {
  std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(kPieceBytes, count)));
  char* const buffer = piece.data();
  while (count > 0 && !stop.load(std::memory_order_relaxed)) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), count));
    if (int err = Whole(want, [&](size_t done) {
          return ::pread(in, buffer + done, want - done, static_cast<off_t>(from + done));
        }))
      return err;
    if (int err = Whole(want, [&](size_t done) {
          return ::pwrite(out, buffer + done, want - done, static_cast<off_t>(to + done));
        }))
      return err;
    from += want;
    to += want;
    count -= want;
  }
  return 0;
}

// How many threads a span goes on: 1 keeps the kernel's copy. Both files
// must be regular (a pipe or device has no offsets to read at), and spans
// of one file must not overlap (the parts would read what others wrote).
unsigned PartsFor(int in, uint64_t from, int out, uint64_t to, uint64_t count) {
  if (count < kPartedFrom) return 1;
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  const auto parts = static_cast<unsigned>(
      std::min<uint64_t>({kMostParts, info.dwNumberOfProcessors, count / kPartBytes}));
  if (parts < 2) return 1;
  struct stat a {}, b {};
  if (::fstat(in, &a) != 0 || ::fstat(out, &b) != 0 || !S_ISREG(a.st_mode) || !S_ISREG(b.st_mode)) return 1;
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino && from < to + count && to < from + count) return 1;
  return parts;
}

}  // namespace

BOOL Kernel_CopyFileRange(HANDLE in, uint64_t from, HANDLE out, uint64_t to, uint64_t count) {
  const int a = Kernel_FileDescriptor(in), b = Kernel_FileDescriptor(out);
  if (a < 0 || b < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const unsigned parts = PartsFor(a, from, b, to, count);
  int err = 0;
  if (parts == 1) {
    err = KernelCopy(a, from, b, to, count);
  } else {
    // Parts of whole pages, the last taking the rest; the first goes on
    // this thread. A part that fails stops the others at their next piece.
    const uint64_t part = (count / parts + 4095) / 4096 * 4096;
    std::atomic<bool> stop{false};
    std::vector<int> result(parts, 0);
    auto copy = [&](unsigned k) {
      const uint64_t at = k * part, n = at < count ? std::min(part, count - at) : 0;
      result[k] = n ? BufferedCopy(a, from + at, b, to + at, n, stop) : 0;
      if (result[k]) stop = true;
    };
    std::vector<std::thread> helpers;
    for (unsigned k = 1; k < parts; ++k) {
      try {
        helpers.emplace_back(copy, k);
      } catch (const std::system_error&) {
        copy(k);  // no thread to be had: the part goes on this one
      }
    }
    copy(0);
    for (std::thread& t : helpers) t.join();
    for (int r : result)
      if (r && !err) err = r;
  }
  if (err == 0) return TRUE;
  if (err == kNotInKernel) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  Kernel_SetLastErrno(err);
  return FALSE;
}
