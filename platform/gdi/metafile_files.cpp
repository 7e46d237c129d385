// Metafile handles, their bytes and files; the checks every loader shares.
#include <algorithm>
#include <cstring>

#include "platform/gdi/dib_view.h"
#include "platform/gdi/emf_internal.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/utf.h"
#include "platform/kernel/errors.h"
#include "platform/kernel/files.h"
#include "platform/kernel/text.h"

namespace gdi {

namespace {
// memcpy reads four bytes at any alignment, in host byte order.
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// Loaded files stay below this: a metafile is a picture, not a disk image.
constexpr uint64_t kMaxMetaBytes = 1ull << 30;
// 16 MB of decoded rows: 4096 x 4096 at 8 bits, twice that at 4.
constexpr uint64_t kMaxRecordRleBytes = 1ull << 24;
}  // namespace

// Validates an enhanced-metafile header within n bytes and, on success, sets used to the declared
// total size. On failure used is left untouched.
bool CheckEmfHeader(const uint8_t* p, size_t n, size_t& used) {
  // The oldest header form ends before cbPixelFormat: 88 bytes.
  if (!p || n < 88) return false;
  ENHMETAHEADER h{};
  // Shorter headers leave the later fields of h zeroed.
  std::memcpy(&h, p, std::min<size_t>(n, sizeof(h)));
  if (h.iType != emr::HEADER || h.dSignature != emr::kSignature) return false;
  // The header must hold at least the 88-byte form, be 4-byte aligned and fit the buffer. The
  // total size must also leave room for an end record.
  if (h.nSize < 88 || h.nSize % 4 || h.nSize > n) return false;
  if (h.nBytes < h.nSize + sizeof(emr::Eof) || h.nBytes % 4 || h.nBytes > n) return false;
  // Bytes beyond nBytes are not counted: a 1000-byte buffer that declares 800 gives used = 800.
  used = h.nBytes;
  return true;
}

bool CheckWmfHeader(const uint8_t* p, size_t n, size_t& used) {
  if (!p || n < sizeof(METAHEADER)) return false;
  METAHEADER h;
  std::memcpy(&h, p, sizeof(h));
  // Only types 1 and 2, a header of 9 sixteen-bit words, and the two listed versions are accepted.
  if ((h.mtType != 1 && h.mtType != 2) || h.mtHeaderSize != 9) return false;
  if (h.mtVersion != 0x0100 && h.mtVersion != 0x0300) return false;
  // mtSize counts 16-bit words, so 500 words are 1000 bytes.
  uint64_t size = static_cast<uint64_t>(h.mtSize) * 2;
  if (size < sizeof(METAHEADER) + 6) return false;  // at least the end record
  // Some writers leave mtSize short or long by the end record; take what is there.
  used = static_cast<size_t>(std::min<uint64_t>(size, n));
  return true;
}

// Takes the bytes by value, trims them to the checked size and registers them as a new object. It
// returns 0 with ERROR_INVALID_PARAMETER when the header fails.
HENHMETAFILE NewEnhMetaFile(std::vector<uint8_t> bytes) {
  size_t used = 0;
  if (!CheckEmfHeader(bytes.data(), bytes.size(), used)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bytes.resize(used);
  auto o = std::make_shared<EnhMetaObject>();
  o->bytes = std::move(bytes);
  return AddObject(o);
}

std::shared_ptr<EnhMetaObject> FindEnhMeta(HENHMETAFILE h) {
  auto o = FindAs<EnhMetaObject>(h, OBJ_ENHMETAFILE);
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

// Checks a BITMAPINFO and its bits inside a record before anything reads them. bmiNeed, when
// given, receives the header plus colour-table size; lines, when not negative, limits how many
// rows the bits must cover.
bool CheckRecordDib(const uint8_t* bmi, uint64_t cbBmi, uint64_t cbBits, UINT usage, int64_t lines,
                    uint64_t* bmiNeed) {
  if (!bmi || cbBmi < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, bmi, sizeof(h));
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > cbBmi || h.biSize > 4096) return false;
  // INT32_MIN is refused because negating it for the height overflows.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) return false;
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  uint64_t need = h.biSize;
  if (h.biCompression == BI_BITFIELDS) {
    if (bpp != 16 && bpp != 32) return false;
    // Headers shorter than 52 bytes carry the three DWORD masks after them, 12 more bytes.
    if (h.biSize < 52) need += 12;
  } else if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    // RLE8 must be 8 bits and RLE4 4 bits, and run-length images must be bottom-up.
    if ((h.biCompression == BI_RLE8) != (bpp == 8) || (h.biCompression == BI_RLE4) != (bpp == 4) ||
        h.biHeight < 0)
      return false;
  } else if (h.biCompression != BI_RGB) {
    return false;
  }
  // DIB_PAL_COLORS entries are 2-byte palette indexes; RGB entries are 4-byte RGBQUADs.
  need += static_cast<uint64_t>(DibColorCount(h)) * (usage == DIB_PAL_COLORS ? 2 : 4);
  if (need > cbBmi) return false;
  if (bmiNeed) *bmiNeed = need;
  uint64_t row = DibRowBytes(h.biWidth, bpp);
  int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  // Run-length rows are decoded into a whole image whose size only the
  // header gives: a few damaged bytes must not make a play allocate
  // gigabytes, so a record's RLE image stays within kMaxRecordRleBytes.
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4)
    return h.biSizeImage > 0 && h.biSizeImage <= cbBits && row &&
           row * static_cast<uint64_t>(height) <= kMaxRecordRleBytes;
  // With lines = 10 and a 100-row header, only 10 rows of bits are needed.
  if (lines >= 0) height = std::min<int64_t>(height, lines);
  return row && row * static_cast<uint64_t>(height) <= std::min<uint64_t>(cbBits, kMaxPixelBytes);
}

// Swaps in the stock pen, brush, font or palette wherever obj is the current one, so the DC no
// longer holds it.
void DeselectObject(HDC hdc, HGDIOBJ obj) {
  struct { UINT type; int stock; } kinds[] = {{OBJ_PEN, BLACK_PEN}, {OBJ_BRUSH, WHITE_BRUSH}, {OBJ_FONT, SYSTEM_FONT}};
  for (auto k : kinds)
    if (GetCurrentObject(hdc, k.type) == obj) SelectObject(hdc, GetStockObject(k.stock));
  if (GetCurrentObject(hdc, OBJ_PAL) == obj) SelectPalette(hdc, GetStockObject(DEFAULT_PALETTE), FALSE);
}

bool ReadWholeFile(LPCSTR path, std::vector<uint8_t>& out) {
  if (!path) return false;
  HANDLE f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
  if (f == INVALID_HANDLE_VALUE || !f) return false;
  LARGE_INTEGER size{};
  // The cap keeps the size within a DWORD for the single ReadFile. An empty file succeeds with an
  // empty vector.
  bool ok = GetFileSizeEx(f, &size) && size.QuadPart >= 0 &&
            static_cast<uint64_t>(size.QuadPart) <= kMaxMetaBytes;
  if (ok) {
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // A short read fails the same way as an error.
    ok = out.empty() || (ReadFile(f, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) &&
                         got == out.size());
  }
  CloseHandle(f);
  return ok;
}

bool WriteWholeFile(LPCSTR path, const uint8_t* data, size_t size) {
  // CREATE_ALWAYS replaces an existing file, and a failed or short write deletes what was written.
  HANDLE f = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (f == INVALID_HANDLE_VALUE || !f) return false;
  DWORD put = 0;
  bool ok = WriteFile(f, data, static_cast<DWORD>(size), &put, nullptr) && put == size;
  CloseHandle(f);
  if (!ok) DeleteFile(path);
  return ok;
}

// Decodes by way of UTF-8. A failed conversion gives an empty result, and a sequence cut off at
// the end stops the decoding.
std::vector<uint16_t> Cp932ToUtf16(const char* text, size_t count) {
  std::vector<uint16_t> out;
  auto utf8 = Kernel_Cp932ToUtf8(std::string_view(text, count));
  if (!utf8) return out;
  const std::string& s = *utf8;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    // The lead byte gives the length: 0xE3 starts three bytes and keeps its low four bits, 0x3,
    // before each continuation byte adds six more.
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (i + len > s.size()) break;
    cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    AppendUtf16(out, cp);
  }
  return out;
}

std::string Utf16ToCp932(const uint16_t* text, size_t count) {
  std::string utf8;
  for (size_t i = 0; i < count; ++i) {
    uint32_t cp = text[i];
    // A high surrogate followed by a low one is one code point: D83D DE00 becomes 0x10000 + (0x3D
    // << 10) + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      // Unpaired surrogates become '?'.
      cp = '?';
    }
    AppendUtf8(utf8, cp);
  }
  auto out = Kernel_Utf8ToCp932(utf8);
  // A failed conversion gives an empty string.
  return out ? *out : std::string();
}

}  // namespace gdi

using namespace gdi;

HENHMETAFILE GetEnhMetaFileA(LPCSTR file) {
  std::vector<uint8_t> bytes;
  // Every read failure, including an oversized file, is reported as ERROR_FILE_NOT_FOUND.
  if (!ReadWholeFile(file, bytes)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return NewEnhMetaFile(std::move(bytes));
}

HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE emf, LPCSTR file) {
  auto o = FindEnhMeta(emf);
  if (!o) return 0;
  // With a file name, the bytes are written first. The new handle holds its own copy in either
  // case.
  if (file && !WriteWholeFile(file, o->bytes.data(), o->bytes.size())) return 0;
  return NewEnhMetaFile(o->bytes);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE emf) {
  // The type check comes first, so a handle of another kind is never removed.
  if (!FindEnhMeta(emf)) return FALSE;
  return RemoveObject(emf) ? TRUE : FALSE;
}

UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* out) {
  auto o = FindEnhMeta(emf);
  if (!o) return 0;
  // A null buffer asks for the size. A buffer that is too small gets nothing copied.
  if (!out) return static_cast<UINT>(o->bytes.size());
  if (size < o->bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, o->bytes.data(), o->bytes.size());
  return static_cast<UINT>(o->bytes.size());
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return NewEnhMetaFile(std::vector<uint8_t>(data, data + size));
}

UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* out) {
  auto o = FindEnhMeta(emf);
  if (!o) return 0;
  // nSize, at offset 4, gives the stored header size, capped at the struct's size: an 88-byte
  // header reports 88.
  UINT have = static_cast<UINT>(std::min<size_t>(U32(o->bytes.data() + 4), sizeof(ENHMETAHEADER)));
  if (!out) return have;
  UINT n = std::min<UINT>(size, have);
  // The part of out that the caller's size allows is zeroed first, so fields the stored header
  // lacks read as zero.
  std::memset(out, 0, std::min<size_t>(size, sizeof(ENHMETAHEADER)));
  std::memcpy(out, o->bytes.data(), n);
  return n;
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  size_t used = 0;
  if (!data || !CheckWmfHeader(data, size, used)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto o = std::make_shared<WinMetaObject>();
  // Only the checked size is kept.
  o->bytes.assign(data, data + used);
  return AddObject(o);
}

HMETAFILE GetMetaFileA(LPCSTR file) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // The size fits a UINT because ReadWholeFile caps it at 1 GB.
  return SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
}

BOOL DeleteMetaFile(HMETAFILE wmf) {
  if (!FindAs<WinMetaObject>(wmf, OBJ_METAFILE)) return FALSE;
  return RemoveObject(wmf) ? TRUE : FALSE;
}

UINT GetMetaFileBitsEx(HMETAFILE wmf, UINT size, void* out) {
  auto o = FindAs<WinMetaObject>(wmf, OBJ_METAFILE);
  if (!o) return 0;
  if (!out) return static_cast<UINT>(o->bytes.size());
  // A buffer that is too small returns 0 without setting a last error.
  if (size < o->bytes.size()) return 0;
  std::memcpy(out, o->bytes.data(), o->bytes.size());
  return static_cast<UINT>(o->bytes.size());
}
