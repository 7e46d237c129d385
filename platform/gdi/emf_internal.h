// Shared pieces of the metafile code (internal to the layer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi_meta.h"
#include "platform/gdi/objects.h"

namespace gdi {

struct EnhMetaObject : GdiObject {
  EnhMetaObject() : GdiObject(OBJ_ENHMETAFILE) {}
  std::vector<uint8_t> bytes;  // header .. EOF, nBytes long
};

struct WinMetaObject : GdiObject {
  WinMetaObject() : GdiObject(OBJ_METAFILE) {}
  std::vector<uint8_t> bytes;
};

// An EMF image: the header record is sound and nBytes lies within n.
// used: nBytes.
bool CheckEmfHeader(const uint8_t* p, size_t n, size_t& used);
// A WMF image: the 18-byte header is sound; used: the size it gives,
// within n.
bool CheckWmfHeader(const uint8_t* p, size_t n, size_t& used);
// A handle for checked bytes (0 when they are not an EMF).
HENHMETAFILE NewEnhMetaFile(std::vector<uint8_t> bytes);
std::shared_ptr<EnhMetaObject> FindEnhMeta(HENHMETAFILE h);

// A DIB inside a record: header and colour table within cbBmi, and the
// pixel rows (lines of them; -1 the header's height) within cbBits; RLE
// rows within their image size, decoding to at most 16 MB.
// bmiNeed: the bytes of header and colours.
bool CheckRecordDib(const uint8_t* bmi, uint64_t cbBmi, uint64_t cbBits, UINT usage,
                    int64_t lines, uint64_t* bmiNeed = nullptr);

// An object a play made is about to go: if the DC still has it selected,
// the stock object of its kind takes its place.
void DeselectObject(HDC hdc, HGDIOBJ obj);

bool ReadWholeFile(LPCSTR path, std::vector<uint8_t>& out);
bool WriteWholeFile(LPCSTR path, const uint8_t* data, size_t size);

std::vector<uint16_t> Cp932ToUtf16(const char* text, size_t count);
std::string Utf16ToCp932(const uint16_t* text, size_t count);

}  // namespace gdi
