// The control block of one open drawing (288 bytes), shared by the reader,
// the manager client and the manager. The client knows only the named
// fields; the reader keeps its open in `reader_area`, the manager its open
// id and token in `manager_area`. Everything else passes through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct DBCB {
  uint8_t reserved0[2];       // 0
  char pipe_name[81];         // 2: zero-terminated, written by the client
  uint32_t pipe_handle;       // 83
  uint32_t packet_length;     // 87: 740
  uint8_t reader_area[16];    // 91: the reader's slot and token (reader.cpp)
  uint8_t manager_area[152];  // 107: the manager's open id, token, state
  uint8_t end_flag;           // 259: 1 past the last element
  int32_t position;           // 260: encoded p = n + n / 127 (client: n = p - p / 128)
  uint16_t data_end;          // 264: 1-based end index of the variable data
  uint16_t data_start;        // 266: 1-based start index of the variable data
  uint8_t manager_area2[16];  // 268
  uint8_t monitor_flag;       // 284
  uint8_t session_flag;       // 285
  uint8_t reserved1[2];       // 286
};
#pragma pack(pop)
static_assert(sizeof(DBCB) == 288);
static_assert(offsetof(DBCB, pipe_name) == 2);
static_assert(offsetof(DBCB, pipe_handle) == 83);
static_assert(offsetof(DBCB, packet_length) == 87);
static_assert(offsetof(DBCB, end_flag) == 259);
static_assert(offsetof(DBCB, position) == 260);
static_assert(offsetof(DBCB, data_end) == 264);
static_assert(offsetof(DBCB, data_start) == 266);
static_assert(offsetof(DBCB, monitor_flag) == 284);
static_assert(offsetof(DBCB, session_flag) == 285);

// Element number n <-> the DBCB's record position, so that the client's
// p - p / 128 gives n back for every n the format allows.
inline int32_t DrawDb_EncodePosition(int32_t n) { return n + n / 127; }
inline int32_t DrawDb_DecodePosition(int32_t p) { return p - p / 128; }
