// Metafile calls of the graphics layer: enhanced metafiles (EMF) recorded,
// loaded, saved and played, and Windows metafiles (WMF) turned into them.
// Files are outside input: every record is checked against the file and
// every count, offset and object index against its record.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_types.h"

using LPARAM = intptr_t;

#pragma pack(push, 1)
struct ENHMETARECORD {
  DWORD iType;
  DWORD nSize;
  DWORD dParm[1];
};
static_assert(sizeof(ENHMETARECORD) == 12);

// The objects a play made, by their metafile index (0 is the metafile itself).
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};

struct METAFILEPICT {
  LONG mm;
  LONG xExt;
  LONG yExt;
  HMETAFILE hMF;
};
static_assert(sizeof(METAFILEPICT) == 16);
#pragma pack(pop)

// A 0 result stops the enumeration.
using ENHMFENUMPROC = int (*)(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record,
                              int handles, LPARAM data);

// frame: 0.01 mm, inclusive; none: from the bounds of what is drawn.
// file: none for a metafile in memory. description: "app\0title\0\0" (CP932).
HDC CreateEnhMetaFileA(HDC reference, LPCSTR file, const RECT* frame, LPCSTR description);
HENHMETAFILE CloseEnhMetaFile(HDC hdc);
HENHMETAFILE GetEnhMetaFileA(LPCSTR file);
HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE emf, LPCSTR file);
BOOL DeleteEnhMetaFile(HENHMETAFILE emf);
UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* out);
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* out);
// rect: logical units of hdc, right and bottom inclusive.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, const RECT* rect);
BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE emf, ENHMFENUMPROC proc, LPARAM data,
                     const RECT* rect);
BOOL PlayEnhMetaFileRecord(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record,
                           UINT handles);

// Windows metafiles: the 18-byte header is checked.
HMETAFILE GetMetaFileA(LPCSTR file);
BOOL DeleteMetaFile(HMETAFILE wmf);
UINT GetMetaFileBitsEx(HMETAFILE wmf, UINT size, void* out);
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
// The records become an enhanced metafile. An MM_ANISOTROPIC (or
// MM_ISOTROPIC) picture with extents gives the frame in 0.01 mm; without
// one the picture spans the reference device (the display when none).
HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC reference,
                                const METAFILEPICT* picture);

namespace gdi {

// What the last play on this thread did: records played, and records
// skipped (comments, EMF+ and unknown records).
struct MetaPlayStats {
  uint32_t played = 0;
  uint32_t skipped = 0;
};
MetaPlayStats LastMetaPlayStats();

// The deepest SaveDC nesting a metafile may ask for while playing.
constexpr int kMetaMaxSaveDepth = 1024;

}  // namespace gdi
