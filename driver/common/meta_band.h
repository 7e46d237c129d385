// Metafiles rendered into 24-bit BMP files band by band: a page-sized
// bitmap does not fit in memory, so the picture is played into band-sized
// memory DIBs, each written into its place in the target file.
#pragma once

#include "platform/gdi/gdi_types.h"

// An enhanced metafile handle and a band's memory DC, released when their
// scope ends (every early return of a band loop frees what it made).
struct MetaEmfHandle {
  HENHMETAFILE h = 0;
  ~MetaEmfHandle();
};
struct MetaBandDc {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  ~MetaBandDc();
};

// Band sizes of VEKEXT.INI (program folder), section META_BND_SIZE; a value
// outside its range keeps the default.
struct MetaBandSize {
  int x = 2500;        // BND_SIZE_X 100..10000
  int y = 2500;        // BND_SIZE_Y 100..10000
  int mono_x = 12000;  // BND_SIZE_MonoX 1000..100000 (raster programs)
  int mono_y = 12000;  // BND_SIZE_MonoY 1000..100000
};
MetaBandSize MetaBand_ReadBandSize();

// A BMP of width x height at the depth with every pixel byte 0. 0 or -1
// (also for a file that would pass 4 GiB - 1).
int MetaBand_CreateTarget(int width, int height, int bits, const char* path);

// Codes of MetaBand_Render.
constexpr int kMetaBandBadArgs = -1;
constexpr int kMetaBandNoSize = -2;
constexpr int kMetaBandNoDib = -3;
constexpr int kMetaBandPlay = -4;
constexpr int kMetaBandWrite = -5;
constexpr int kMetaBandTarget = -6;

// Renders the metafile (EMF, WMF or placeable WMF) into a new 24-bit BMP.
// The source is the given part of the picture (offset and size in its frame
// pixels; default the whole frame, its width and height plus 1), stretched
// to the target size (default the source size). Bands are BND_SIZE_X x
// BND_SIZE_Y pixels (never larger than the target), filled with the
// background colour when one is given. play_mode 1 plays the file as an
// enhanced metafile; any other value accepts Windows metafiles only as
// placeable ones. A failure deletes the half-written target.
int MetaBand_Render(const char* metafile, const char* bmp_path, const SIZE* target, const POINT* source_offset,
                    const SIZE* source_size, int play_mode, const COLORREF* background);
