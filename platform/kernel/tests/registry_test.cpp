/*
 * Tests the registry calls against a store kept as a text file. SetUp makes a fresh temporary
 * folder holding a root and a run folder, points VEK_ROOT and VEK_RUNDIR at them and reloads the
 * configuration; TearDown removes the folder, unsets both variables and reloads again. Each test
 * checks return codes, what queries give back, and the exact bytes of registry.txt: a bracketed
 * header per key, one CRLF-ended line per value, and names kept as first written while lookups
 * ignore case. One test forks a child that reads the values back, so they must outlive the handles
 * and the writing process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/kernel/config.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/registry.h"

namespace {

// The whole file as raw bytes, or an empty string when it cannot be opened.
std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so tmpl then holds the new folder's name.
    char tmpl[] = "/tmp/vek-reg-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/root");
    std::filesystem::create_directories(dir_ + "/run");
    setenv("VEK_ROOT", (dir_ + "/root").c_str(), 1);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    // Called after the variables are set, so the reload picks up this test's folders.
    Kernel_ConfigReload();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    unsetenv("VEK_ROOT");
    unsetenv("VEK_RUNDIR");
    Kernel_ConfigReload();
  }
  // The registry's file under the test's root folder.
  std::string store() { return readFileBytes(dir_ + "/root/registry.txt"); }

  std::string dir_;
};

class RegistryIntegration : public RegistryTest {};

// In the store this becomes hex: followed by comma-separated lowercase byte pairs, as the
// integration test expects.
const BYTE kBinary[] = {0x00, 0x01, 0x5C, 0xFF, 0x22, 0x0D, 0x0A};
const char kText[] = "表ソ \"q\" \\ end";
// Stored as dword: with eight lowercase hex digits.
const DWORD kDword = 0xCAFE0042;

// What a second process sees; returns 0 when everything reads back.
int readBackInChild() {
  HKEY key = 0;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "software\\VEK\\test", 0, KEY_READ, &key) != 0) return 10;
  BYTE data[64];
  DWORD type = 0, size = sizeof data;
  if (RegQueryValueEx(key, "TEXT", nullptr, &type, data, &size) != 0) return 11;
  // The text's size includes its terminating NUL, as the writer passed sizeof kText.
  if (type != REG_SZ || size != sizeof kText || std::memcmp(data, kText, size) != 0) return 12;
  size = sizeof data;
  if (RegQueryValueEx(key, "count", nullptr, &type, data, &size) != 0) return 13;
  DWORD value = 0;
  std::memcpy(&value, data, 4);
  if (type != REG_DWORD || size != 4 || value != kDword) return 14;
  size = sizeof data;
  if (RegQueryValueEx(key, "Blob", nullptr, &type, data, &size) != 0) return 15;
  if (type != REG_BINARY || size != sizeof kBinary || std::memcmp(data, kBinary, size) != 0)
    return 16;
  size = sizeof data;
  // A null name reads the unnamed value, the one set with "" and stored as @.
  if (RegQueryValueEx(key, nullptr, nullptr, &type, data, &size) != 0) return 17;
  if (std::strcmp(reinterpret_cast<char*>(data), "default") != 0) return 18;
  RegCloseKey(key);
  return 0;
}

}  // namespace

TEST_F(RegistryIntegration, ValuesUnderANewKeyReadBackInAnotherProcess) {
  HKEY key = 0;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vek\\Test", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &key, &disposition),
            0);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(RegSetValueEx(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(kText),
                          sizeof kText),
            0);
  ASSERT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kDword), 4),
            0);
  ASSERT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, kBinary, sizeof kBinary), 0);
  // The 8 bytes are "default" and its NUL.
  ASSERT_EQ(RegSetValueEx(key, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8), 0);
  ASSERT_EQ(RegCloseKey(key), 0);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // _exit ends the child right after the check, so it never goes back into the gtest run.
  if (pid == 0) _exit(readBackInChild());
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see readBackInChild for the step";

  // Names keep the case they were created with, and quotes and backslashes in text are escaped
  // with a backslash.
  EXPECT_EQ(store(),
            "[HKEY_CURRENT_USER\\Software\\Vek\\Test]\r\n"
            "\"Text\"=\"表ソ \\\"q\\\" \\\\ end\"\r\n"
            "\"Count\"=dword:cafe0042\r\n"
            "\"Blob\"=hex:00,01,5c,ff,22,0d,0a\r\n"
            "@=\"default\"\r\n");
}

// Opening before creating fails. Creating again with other case and a trailing backslash opens the
// same key, yet through a handle of its own.
TEST_F(RegistryTest, KeysOpenAndCreateWithoutCase) {
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vek", 0, KEY_READ, &key),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Vek\\表", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            0);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  HKEY again = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\vek\\表\\", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &again, &disposition),
            0);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_NE(again, key);

  // The parent exists through its child; the other root is apart.
  HKEY parent = 0;
  // Making the child made its parent reachable without a separate header in the store.
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\VEK", 0, KEY_READ, &parent), 0);
  HKEY other = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Vek", 0, KEY_READ, &other),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // A sub-key relative to an opened key.
  HKEY child = 0;
  EXPECT_EQ(RegOpenKeyEx(parent, "表", 0, KEY_READ, &child), 0);

  // Each of the four opens holds its own handle, so closing them drops the count by exactly 4, and
  // closing a handle twice fails.
  size_t open = Kernel_HandleCount();
  for (HKEY k : {key, again, parent, child}) EXPECT_EQ(RegCloseKey(k), 0);
  EXPECT_EQ(Kernel_HandleCount(), open - 4);
  EXPECT_EQ(RegCloseKey(key), static_cast<LONG>(ERROR_INVALID_HANDLE));
  // Only the created key has a header. Its parent and the first spelling's case leave no further
  // line.
  EXPECT_EQ(store(), "[HKEY_LOCAL_MACHINE\\Software\\Vek\\表]\r\n");
}

TEST_F(RegistryTest, QuerySizesAndMoreData) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vek", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            0);
  ASSERT_EQ(RegSetValueEx(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\表\\x"), 8),
            0);
  DWORD type = 0, size = 0;
  // No buffer: the size only.
  EXPECT_EQ(RegQueryValueEx(key, "PATH", nullptr, &type, nullptr, &size), 0);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(type, REG_SZ);
  // Too small: 234 and the size, the buffer untouched.
  BYTE small[4] = {'z', 'z', 'z', 'z'};
  size = sizeof small;
  EXPECT_EQ(RegQueryValueEx(key, "path", nullptr, &type, small, &size),
            static_cast<LONG>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(std::memcmp(small, "zzzz", 4), 0);
  BYTE exact[8];
  size = sizeof exact;
  // A buffer of exactly the stored size is enough.
  EXPECT_EQ(RegQueryValueEx(key, "Path", nullptr, &type, exact, &size), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(exact), "C:\\表\\x");

  // Replacing keeps one line; deleting removes it; missing names give 2.
  ASSERT_EQ(RegSetValueEx(key, "pATH", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4), 0);
  EXPECT_EQ(store(), "[HKEY_CURRENT_USER\\Software\\Vek]\r\n\"Path\"=dword:00000008\r\n");
  EXPECT_EQ(RegDeleteValue(key, "path"), 0);
  EXPECT_EQ(RegDeleteValue(key, "path"), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegQueryValueEx(key, "path", nullptr, &type, nullptr, &size),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  // A value that no open or create returned.
  EXPECT_EQ(RegQueryValueEx(0x1234, "path", nullptr, &type, nullptr, &size),
            static_cast<LONG>(ERROR_INVALID_HANDLE));
  RegCloseKey(key);
}

// Bytes that could break quoting or line splitting must come back unchanged.
TEST_F(RegistryTest, OddBytesInTextsRoundTrip) {
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Vek", 0, nullptr, 0, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr),
            0);
  // A lead byte before the closing quote, a lead byte before a control
  // byte, a line break, and a name with a quote and a trail byte 0x5C.
  const char text[] = "a\x81\r\n\x82\x01z\x81";
  const char* name = "n\"表";
  ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            0);
  BYTE data[32];
  DWORD type = 0, size = sizeof data;
  ASSERT_EQ(RegQueryValueEx(key, "N\"表", nullptr, &type, data, &size), 0);
  // size equals sizeof text, so the trailing NUL round-trips too.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string(text, sizeof text));
  // The second newline is the file's last byte, so the store holds only the header and one value
  // line, even though the text holds a CR LF.
  EXPECT_EQ(store().find('\n', store().find('\n') + 1), store().size() - 1) << "one line per value";
  RegCloseKey(key);
}

namespace {

// A key that still has a subkey cannot be deleted. The leaf can, by a path in any case, and its
// values go with it. Both checks hold while the parent's handle stays open.
TEST_F(RegistryTest, DeleteKeyTakesALeafKeyWithItsValues) {
  HKEY quz = 0, callvek = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\QUZ", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &quz, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyEx(quz, "CALLVEK", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &callvek, nullptr), ERROR_SUCCESS);
  const BYTE pos[] = "2";
  ASSERT_EQ(RegSetValueEx(callvek, "PosID", 0, REG_SZ, pos, sizeof pos), ERROR_SUCCESS);
  RegCloseKey(callvek);

  // A key with a subkey stays; the leaf goes, and with it its value.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\QUZ"), ERROR_ACCESS_DENIED);
  // An absolute path from the root reaches the same leaf as the relative one.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "software\\quz\\callvek"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(quz, "CALLVEK", 0, KEY_READ, &callvek), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(quz, "CALLVEK"), ERROR_FILE_NOT_FOUND);
  // Created again, the key has no old value.
  ASSERT_EQ(RegCreateKeyEx(quz, "CALLVEK", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &callvek, nullptr), ERROR_SUCCESS);
  DWORD size = 0;
  // A missing value gives not found even with null type and data pointers.
  EXPECT_EQ(RegQueryValueEx(callvek, "PosID", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(callvek);
  EXPECT_EQ(RegDeleteKey(quz, "CALLVEK"), ERROR_SUCCESS);
  // With its only subkey gone, the parent can now be deleted.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\QUZ"), ERROR_SUCCESS);
  RegCloseKey(quz);
}

}  // namespace
