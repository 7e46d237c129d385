// The print system's side of the layer: printers and jobs as a queue
// backend (CUPS, or a test's fake) reports them, and the backend's calls.
// Below both the printer list (printers.h) and the CUPS backend
// (cups_backend.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/win_types.h"
#include "platform/print/papers.h"

// Errors of the printer calls.
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_INVALID_LEVEL_PRN = 124;  // ERROR_INVALID_LEVEL
inline constexpr DWORD ERROR_UNKNOWN_PORT = 1796;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr DWORD ERROR_INVALID_PRINTER_COMMAND = 1803;
inline constexpr DWORD ERROR_PRINTER_NOT_FOUND = 3012;

enum class PrnKind { File, Queue };

struct PrnPrinter {
  PrnKind kind = PrnKind::File;
  std::string name;        // CP932
  std::string queue;       // the backend's own name (UTF-8 for CUPS)
  bool postscript = false; // file printers: PostScript instead of PDF
  std::string folder;      // file printers: Windows text
  std::vector<PrnPaper> papers;  // codes assigned
  std::string defaultMedia;
  int resolution = 600;
  bool color = true;
  bool duplex = false;
  std::string driver = "vekprint";
  std::string port = "FILE:";
  std::string location, comment;  // CP932
  bool network = false;
  bool paused = false;
  bool accepting = true;
  std::string reasons;     // printer-state-reasons, blank separated
  int jobCount = 0;
  std::vector<std::string> sources;  // media sources
};

// A job of a queue, as EnumJobs reports it.
struct PrnJob {
  int id = 0;
  std::string document, user;  // CP932
  std::string state;           // pending, held, processing, stopped, canceled, aborted, completed
  bool incoming = false;       // job-incoming reason
  std::vector<std::pair<std::string, std::string>> options;  // media, copies, ...
  int pages = 0, pagesPrinted = 0;
  int64_t size = 0;
  std::string datatype;
  int64_t submitted = 0;       // time_t
};

// A document on its way to a queue.
class PrnJobWriter {
 public:
  virtual ~PrnJobWriter() = default;
  virtual bool Write(const unsigned char* data, size_t size) = 0;
  // 0 when the queue took the document, else the error (last error of EndDoc).
  virtual DWORD Finish() = 0;
  virtual void Cancel() = 0;
};

// One listing of the queues: whether the print system answered it within
// its time, and then its queues and default queue.
struct PrnQueueAnswer {
  bool answered = true;
  std::vector<PrnPrinter> queues;
  std::optional<std::string> defaultQueue;  // the backend's name
};

// Queues: CUPS, or a test's fake. Errors are Windows error codes.
class PrnQueueBackend {
 public:
  virtual ~PrnQueueBackend() = default;
  virtual std::vector<PrnPrinter> List() = 0;
  virtual std::optional<std::string> DefaultQueue() = 0;  // the backend's name
  // The queues and the default in one exchange; a backend that can tell
  // says when the print system did not answer.
  virtual PrnQueueAnswer Listing() { return {true, List(), DefaultQueue()}; }
  virtual DWORD SetPaused(const PrnPrinter& p, bool paused) = 0;
  virtual DWORD Purge(const PrnPrinter& p) = 0;
  virtual DWORD SetPort(const PrnPrinter& p, const std::string& port) = 0;
  virtual std::vector<PrnJob> Jobs(const PrnPrinter& p, bool finished_too) = 0;
  virtual DWORD ControlJob(const PrnPrinter& p, int id, int command) = 0;  // 1 hold, 2 release, 3 cancel
  virtual std::unique_ptr<PrnJobWriter> StartJob(const PrnPrinter& p, const std::string& title,
                                                 const std::vector<std::pair<std::string, std::string>>& options,
                                                 DWORD* error) = 0;
};
