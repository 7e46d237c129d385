// A drawing opened for reading for one scope: the reader's brackets and
// open on construction, closed on every way out.
#pragma once

#include <cstring>

#include "maker/drawdb/reader.h"

class OdbOpenDrawing {
 public:
  // `longPath` opens a path of any length; otherwise the reader's short
  // path limit applies, as ODB_OPEN_forREAD's callers expect.
  explicit OdbOpenDrawing(const char* path, bool longPath = true) {
    std::memset(&dbcb_, 0, sizeof dbcb_);
    ODBX_DLL_INIT(&dbcb_);
    open_ = (longPath ? ODB_OPEN_LONG(&dbcb_, path) : ODB_OPEN_forREAD(&dbcb_, path)) == 0;
  }
  ~OdbOpenDrawing() {
    if (open_) ODB_CLOSE(&dbcb_);
    ODBX_DLL_FIN(&dbcb_);
  }
  OdbOpenDrawing(const OdbOpenDrawing&) = delete;
  OdbOpenDrawing& operator=(const OdbOpenDrawing&) = delete;
  bool isOpen() const { return open_; }
  DBCB* dbcb() { return &dbcb_; }

 private:
  DBCB dbcb_;
  bool open_ = false;
};
