/*
 * Exercises the built-in module table. Names added with Kernel_AddBuiltinModule are found by
 * LoadLibraryA whatever their case or folder, and with or without a .DLL extension. Each load
 * raises a count that FreeLibrary lowers, and GetModuleHandleA finds a module only while that
 * count is above zero. A removed module stays missing until it is added again under its old
 * handle, and procedures registered by name or by number come back from GetProcAddress.
 */
#include "platform/kernel/modules.h"

#include <gtest/gtest.h>

#include "platform/kernel/errors.h"

namespace {

// Empty function whose address is registered as the procedure in ProcAddresses.
void Answer() {}

TEST(Modules, NamesCompareAsWindowsDoes) {
  HMODULE m = Kernel_AddBuiltinModule("MODTEST1.DLL");
  ASSERT_NE(m, 0u);
  EXPECT_NE(m, kKernelProgramModule);
  // Adding the same name again, in lower case and without extension, returns the existing handle
  // instead of a new one.
  EXPECT_EQ(Kernel_AddBuiltinModule("modtest1"), m);
  for (const char* name : {"MODTEST1.DLL", "modtest1.dll", "ModTest1", "C:\\VEK\\BIN\\modtest1.dll", "/opt/MODTEST1.dll"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadLibraryA(name), m);
  }
  // One count for each of the five loads in the loop; the five FreeLibrary calls below bring it
  // back to 0.
  EXPECT_EQ(Kernel_ModuleLoadCount(m), 5);
  // A trailing dot means "no extension": another name.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("MODTEST1."), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(Kernel_ModuleLoadCount(m), 0);
}

TEST(Modules, ReferenceCountsAndModuleHandles) {
  EXPECT_EQ(GetModuleHandleA(nullptr), kKernelProgramModule);
  HMODULE m = Kernel_AddBuiltinModule("MODTEST2.DLL");
  SetLastError(0);
  // Adding a module does not load it: with count 0, GetModuleHandleA fails with
  // ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(GetModuleHandleA("MODTEST2.DLL"), 0u);  // present but not loaded
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  ASSERT_EQ(LoadLibraryA("MODTEST2.DLL"), m);
  ASSERT_EQ(LoadLibraryA("MODTEST2.DLL"), m);
  EXPECT_EQ(GetModuleHandleA("modtest2"), m);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandleA("modtest2"), m);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(GetModuleHandleA("modtest2"), 0u);
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(m));  // one free too many
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // An unknown handle is refused, while freeing the program module succeeds.
  EXPECT_FALSE(FreeLibrary(0x12345678u));
  EXPECT_TRUE(FreeLibrary(kKernelProgramModule));
}

TEST(Modules, RemovedModuleIsMissingUntilAddedAgain) {
  HMODULE m = Kernel_AddBuiltinModule("Q2IRESTEST.DLL");
  ASSERT_EQ(LoadLibraryA("Q2IRESTEST.DLL"), m);
  EXPECT_TRUE(Kernel_IsKnownModule(m));
  ASSERT_TRUE(Kernel_RemoveBuiltinModule("q2irestest"));
  EXPECT_FALSE(Kernel_IsKnownModule(m));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("Q2IRESTEST.DLL"), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // Once removed, the handle can neither be freed nor removed a second time.
  EXPECT_FALSE(FreeLibrary(m));
  EXPECT_FALSE(Kernel_RemoveBuiltinModule("Q2IRESTEST.DLL"));
  // Back again under its old handle, not loaded.
  EXPECT_EQ(Kernel_AddBuiltinModule("Q2IRESTEST.DLL"), m);
  EXPECT_EQ(Kernel_ModuleLoadCount(m), 0);
  EXPECT_EQ(LoadLibraryA("Q2IRESTEST.DLL"), m);
  EXPECT_TRUE(FreeLibrary(m));
  SetLastError(0);
  // A null name fails with ERROR_INVALID_PARAMETER, not ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(LoadLibraryA(nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Modules, ProcAddresses) {
  HMODULE m = Kernel_AddBuiltinModule("MODTEST3.DLL");
  ASSERT_TRUE(Kernel_AddModuleProc(m, "Answer", &Answer));
  // The number 7, cast to a pointer, is registered and looked up in the place of a name.
  ASSERT_TRUE(Kernel_AddModuleProc(m, reinterpret_cast<LPCSTR>(7), &Answer));
  EXPECT_EQ(GetProcAddress(m, "Answer"), &Answer);
  EXPECT_EQ(GetProcAddress(m, reinterpret_cast<LPCSTR>(7)), &Answer);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(m, "Question"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  SetLastError(0);
  // An unknown module gives ERROR_MOD_NOT_FOUND, while a missing name in a known module gives
  // ERROR_PROC_NOT_FOUND.
  EXPECT_EQ(GetProcAddress(0x7777u, "Answer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
