// The kind of a BMP file's header.
#pragma once

constexpr int kBmpNotBmp = 100;     // the first two bytes are not "BM"
constexpr int kBmpWindows = 101;    // info header of 40 bytes
constexpr int kBmpOs2Core = 102;    // OS/2 1.x core header, 12 bytes
constexpr int kBmpOs2V2 = 103;      // OS/2 2.x header, 64 bytes
constexpr int kBmpOtherSize = 109;  // any other header size (or none to read)

// One of the kinds above; -9682 without a path, -9003 when the file cannot
// be opened.
int Bmp_QueryHeaderKind(const char* path);
