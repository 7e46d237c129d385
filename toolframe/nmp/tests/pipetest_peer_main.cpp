// Peer process of the pipe tests.
//
//   pipetest-peer server NAME        serves NAME: each request is a 4-byte
//                                    length L and L bytes, answered with the
//                                    4-byte sum of the bytes. L = 0xFFFFFFFF
//                                    drops the client; L = 0xFFFFFFFE answers
//                                    64 bytes naming the peer.
//   pipetest-peer server-child NAME  the same, after starting a child that
//                                    sleeps (it must not keep the name)
//   pipetest-peer client NAME L...   sends requests of the given lengths,
//                                    each in one write, checks the sums
//   pipetest-peer send NAME MS [N]   writes standard input to NAME as it
//                                    stands and copies the server's answer to
//                                    standard output, read while it writes,
//                                    until the server ends the connection, N
//                                    bytes came, or nothing came for MS; a
//                                    server that stops reading ends the write
//                                    (the raw-record fuzz rounds' sender)
//   pipetest-peer sleep MS
//
// Exit codes: 0 done, 3 the name is served already, 4 other failure (send:
// the pipe could not be opened).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/errors.h"
#include "platform/kernel/process.h"
#include "platform/kernel/text.h"
#include "toolframe/nmp/nmp.h"

namespace {

uint32_t sum(const std::vector<unsigned char>& data) {
  uint32_t s = 0;
  for (unsigned char c : data) s += c;
  return s;
}

int serve(const char* name) {
  HANDLE pipe = Nmp_MakePipe(name, PIPE_ACCESS_DUPLEX, 0, 4096);
  if (pipe == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "pipetest-peer: make %s: %u\n", name, GetLastError());
    return GetLastError() == ERROR_PIPE_BUSY ? 3 : 4;
  }
  for (;;) {
    if (!Nmp_Connect(pipe)) continue;
    for (;;) {
      uint32_t length = 0;
      DWORD got = 0;
      if (!Nmp_Read(pipe, &length, 4, &got)) break;
      if (length == 0xFFFFFFFFu) break;
      if (length == 0xFFFFFFFEu) {
        NmpPeer peer{};
        char text[96] = {};
        if (Nmp_GetPeer(pipe, &peer)) {
          if (peer.remote) std::snprintf(text, sizeof text, "remote %s", peer.address);
          else std::snprintf(text, sizeof text, "local %d", static_cast<int>(peer.pid));
        }
        if (!Nmp_Write(pipe, text, 64, &got)) break;
        continue;
      }
      if (length > (1u << 24)) break;
      std::vector<unsigned char> data(length);
      if (length && !Nmp_Read(pipe, data.data(), length, &got)) break;
      uint32_t s = sum(data);
      if (!Nmp_Write(pipe, &s, 4, &got)) break;
    }
    Nmp_DisConnect(pipe);
  }
}

int client(const char* name, int count, char** lengths) {
  HANDLE pipe = Nmp_Open(name);
  if (pipe == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "pipetest-peer: open %s: %u\n", name, GetLastError());
    return 4;
  }
  for (int i = 0; i < count; ++i) {
    uint32_t length = static_cast<uint32_t>(std::strtoul(lengths[i], nullptr, 10));
    std::vector<unsigned char> message(4 + length);
    std::memcpy(message.data(), &length, 4);
    for (uint32_t k = 0; k < length; ++k) message[4 + k] = static_cast<unsigned char>(k * 7 + i);
    DWORD n = 0;
    uint32_t reply = 0;
    if (!Nmp_Write(pipe, message.data(), static_cast<DWORD>(message.size()), &n) ||
        !Nmp_Read(pipe, &reply, 4, &n)) {
      std::fprintf(stderr, "pipetest-peer: exchange %d: %u\n", i, GetLastError());
      return 4;
    }
    std::vector<unsigned char> body(message.begin() + 4, message.end());
    if (reply != sum(body)) {
      std::fprintf(stderr, "pipetest-peer: wrong sum for %u bytes\n", length);
      return 4;
    }
  }
  Nmp_Close(pipe);
  return 0;
}

int send(const char* name, int ms, size_t expect) {
  std::vector<unsigned char> input;
  unsigned char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) input.insert(input.end(), chunk, chunk + n);
  HANDLE pipe = Nmp_OpenTimeout(name, static_cast<DWORD>(ms));
  if (pipe == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "pipetest-peer: open %s: %u\n", name, GetLastError());
    return 4;
  }
  // A read that waits longer than ms drops the connection, which ends a
  // write the server no longer reads as well.
  Nmp_SetTimeout(pipe, static_cast<DWORD>(ms));
  std::vector<unsigned char> answer;
  std::thread reader([&] {
    unsigned char byte = 0;
    DWORD got = 0;
    while ((expect == 0 || answer.size() < expect) && Nmp_Read(pipe, &byte, 1, &got) && got == 1)
      answer.push_back(byte);
  });
  DWORD written = 0;
  if (!input.empty()) Nmp_Write(pipe, input.data(), static_cast<DWORD>(input.size()), &written);
  reader.join();
  Nmp_Close(pipe);
  if (!answer.empty()) std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fprintf(stderr, "pipetest-peer: wrote %lu of %zu bytes, read %zu\n", static_cast<unsigned long>(written),
               input.size(), answer.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Kernel_InitProcess(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "server") == 0) return serve(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "server-child") == 0) {
    HANDLE child = Kernel_StartProcess("pipetest-peer", {"pipetest-peer", "sleep", "3000"}, nullptr, true);
    if (child == 0) return 4;
    return serve(argv[2]);
  }
  if (argc >= 3 && std::strcmp(argv[1], "client") == 0) return client(argv[2], argc - 3, argv + 3);
  if (argc >= 4 && std::strcmp(argv[1], "send") == 0)
    return send(argv[2], std::atoi(argv[3]), argc >= 5 ? std::strtoul(argv[4], nullptr, 10) : 0);
  if (argc >= 3 && std::strcmp(argv[1], "sleep") == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    return 0;
  }
  std::fprintf(stderr, "usage: pipetest-peer server|server-child|client|send|sleep ...\n");
  return 4;
}
