// Kernel_SyncFolder: a folder is flushed; a file or a missing name is an
// error with the code a caller can report.
#include <gtest/gtest.h>

#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/tests/files_fixture.h"

using FolderSync = FilesRoot;

TEST_F(FolderSync, FlushesAFolderAndRefusesAnythingElse) {
  MakeDir("spool");
  MakeFile("spool/1.CTL");
  EXPECT_TRUE(Kernel_SyncFolder("C:\\spool"));
  EXPECT_TRUE(Kernel_SyncFolder("C:\\spool\\"));

  EXPECT_FALSE(Kernel_SyncFolder("C:\\spool\\1.CTL"));
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_FALSE(Kernel_SyncFolder("C:\\missing"));
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_FALSE(Kernel_SyncFolder(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
