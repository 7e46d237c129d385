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
  // Written means every byte went to the peer. The flush after it only
  // looks at the handle again, and another thread may close that handle in
  // between (a spooler ending closes its connections): the peer has the
  // bytes all the same. A reply counted unwritten there would make the
  // receiver drop a job whose sender heard it arrive and deleted it.
  bool Write(const void* buffer, size_t count) override {
    DWORD written = 0;
    Nmp_Write(pipe_, buffer, static_cast<DWORD>(count), &written);
    return written == count;
  }

 private:
  HANDLE pipe_;
};
