/*
 * Checks the computer and user name queries, the tick count, clock fields, error mode and process
 * id. Both name queries report the length needed when the buffer is too small. On success, the
 * computer name's length excludes the terminating zero, while the user name's includes it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/errors.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"

TEST(System, ComputerAndUserNames) {
  char name[64];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerName(name, &size));
  EXPECT_EQ(size, std::strlen(name));
  EXPECT_GT(size, 0u);
  // The test expects at most 15 characters, no dot and no lower-case letters.
  EXPECT_LE(size, 15u);
  EXPECT_EQ(std::strchr(name, '.'), nullptr);
  for (const char* p = name; *p; ++p) EXPECT_FALSE(*p >= 'a' && *p <= 'z') << name;
  char small[2];
  DWORD small_size = sizeof small;
  // A one-character name would fit the two-byte buffer, so the failure is only checked for longer
  // names.
  if (size >= 2) {
    EXPECT_FALSE(GetComputerName(small, &small_size));
    EXPECT_EQ(small_size, size + 1);  // what it needs, with the zero
  }

  char user[256];
  DWORD user_size = sizeof user;
  ASSERT_TRUE(GetUserName(user, &user_size));
  EXPECT_EQ(user_size, std::strlen(user) + 1);  // counted with the zero
  small_size = 1;
  EXPECT_FALSE(GetUserName(small, &small_size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(small_size, user_size);
}

TEST(System, TimeTicksAndModes) {
  DWORD before = GetTickCount();
  Sleep(30);
  // Unsigned subtraction stays correct across tick wraparound. The 29 leaves 1 ms for rounding.
  EXPECT_GE(GetTickCount() - before, 29u);

  SYSTEMTIME local{}, utc{};
  GetLocalTime(&local);
  GetSystemTime(&utc);
  for (const SYSTEMTIME& t : {local, utc}) {
    EXPECT_GE(t.wYear, 2024);
    EXPECT_TRUE(t.wMonth >= 1 && t.wMonth <= 12);
    EXPECT_TRUE(t.wDay >= 1 && t.wDay <= 31);
    EXPECT_LE(t.wDayOfWeek, 6);
    EXPECT_LE(t.wHour, 23);
    EXPECT_LE(t.wMinute, 59);
    EXPECT_LE(t.wSecond, 59);
    EXPECT_LE(t.wMilliseconds, 999);
  }

  UINT first = SetErrorMode(SEM_FAILCRITICALERRORS);
  // SetErrorMode returns the previous mode, so this call both checks the value and restores the
  // first mode.
  EXPECT_EQ(SetErrorMode(first), SEM_FAILCRITICALERRORS);
  EXPECT_TRUE(Beep(440, 10));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}
