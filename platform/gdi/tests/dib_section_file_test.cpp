// DIB sections whose bits lie in a file mapping: the way a stage draws into
// a bitmap file without reading it into memory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"
#include "platform/kernel/named_objects.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether the process maps the file (its views are listed in /proc).
bool Mapped(const std::string& path) { return ReadAll("/proc/self/maps").find(path) != std::string::npos; }

TEST(DibSectionOverAFile, DrawsIntoTheFilesBytesAtTheOffsetAndDeleteUnmaps) {
  char name[] = "/tmp/vek-dibsection-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string path = name;
  // 54 bytes of head (a BMP file's), then 8 x 4 pixels of 24 bits (rows of
  // 24 bytes).
  constexpr DWORD kOffset = 54;
  std::string bytes(kOffset, 'H');
  bytes += std::string(24 * 4, '\xFF');
  std::ofstream(path, std::ios::binary) << bytes;

  HANDLE file = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE section = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  ASSERT_NE(section, HANDLE(0));
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 8;
  bmi.bmiHeader.biHeight = 4;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  // A mapping too small for the bits at the offset gives no bitmap.
  EXPECT_EQ(CreateDIBSection(0, &bmi, DIB_RGB_COLORS, &bits, section, kOffset + 4), HBITMAP(0));
  HBITMAP bmp = CreateDIBSection(0, &bmi, DIB_RGB_COLORS, &bits, section, kOffset);
  ASSERT_NE(bmp, HBITMAP(0));
  CloseHandle(section);
  CloseHandle(file);
  EXPECT_TRUE(Mapped(path));

  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bmp);
  // Row y 0 is the top row, stored last in a bottom-up DIB.
  SetPixel(dc, 0, 0, RGB(10, 20, 30));
  SetPixel(dc, 7, 3, RGB(1, 2, 3));
  SelectObject(dc, old);
  DeleteDC(dc);
  ASSERT_TRUE(DeleteObject(bmp));
  EXPECT_FALSE(Mapped(path));

  const std::string after = ReadAll(path);
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after.substr(0, kOffset), std::string(kOffset, 'H'));  // the head untouched
  const size_t top = kOffset + 3 * 24, bottom_right = kOffset + 7 * 3;
  EXPECT_EQ(after.substr(top, 3), std::string("\x1E\x14\x0A", 3));          // blue, green, red
  EXPECT_EQ(after.substr(bottom_right, 3), std::string("\x03\x02\x01", 3));
  EXPECT_EQ(after[top + 3], '\xFF');
  unlink(name);
}

}  // namespace
