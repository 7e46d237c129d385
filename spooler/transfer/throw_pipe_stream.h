// A job pipe connection as a block stream (Nmp_ reads and writes, whole
// counts or failure).
#pragma once

#include "spooler/transfer/throw_receive.h"
#include "toolframe/nmp/nmp.h"

class VekThrowPipeStream : public VekThrowStream {
 public:
  explicit VekThrowPipeStream(HANDLE pipe) : pipe_(pipe) {}
  size_t Read(void* buffer, size_t count) override {
    DWORD got = 0;
    Nmp_Read(pipe_, buffer, static_cast<DWORD>(count), &got);
    return got;
  }
  bool Write(const void* buffer, size_t count) override {
    DWORD written = 0;
    return Nmp_Write(pipe_, buffer, static_cast<DWORD>(count), &written) && written == count;
  }

 private:
  HANDLE pipe_;
};
