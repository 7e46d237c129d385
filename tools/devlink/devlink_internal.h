// What the link's files share: the process-wide link state.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "tools/devlink/dev_records.h"

struct DevPortInfo {
  uint8_t kind = 0;
  uint8_t number = 0;
  int32_t if_value = 0;
  uint8_t if_bytes[4] = {};
};

struct DevLinkState {
  std::mutex lock;              // the fields below but the atomics
  int machine_id = 0;
  int kind = 0;
  char pipe_name[kDevPipeNameSize] = {};
  uint8_t device_byte = 0;
  DevPortInfo port;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE mutex = 0;
  HANDLE thread = 0;
  std::string manual_path;      // empty while no manual operation lasts
  std::atomic<HWND> target{0};
  std::atomic<bool> running{false};   // started and not yet closed
  std::atomic<bool> alive{false};     // the watch thread has not ended
};

DevLinkState& DevLink_State();

// The port lookup before kinds 1, 2 and 4: true with the port filled in,
// else false after the box "ポート設定に登録されていません".
bool DevLink_LookUpPort(HWND window, int machine_id, DevPortInfo* port);
