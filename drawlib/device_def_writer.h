// Writers of the device definition files, for the suite's data generator and
// for test fixtures. They write exactly the layout device_def.h reads.
//
// Records are built in memory in their disk form (texts length-prefixed:
// set them with VekDevDef_SetText, not by copying zero-terminated texts) and
// written whole. Paths are taken as the kernel takes them (a Windows text or
// a native "/..." path). The DMY_PEN.BIN writer lives with its reader in
// tools/common/machine_ids.h, the DEVINFO.INI writer in
// maker/devinfo/devinfo_writer.h.
#pragma once

#include <cstddef>

#include "base/devdef/device_def.h"

// Stores text (CP932, zero-terminated) length-prefixed into a field of
// capacity bytes (e.g. sizeof VekDevCommon::name): cut to capacity - 1
// bytes on a character boundary; the rest of the field is zeroed.
void VekDevDef_SetText(char* field, size_t capacity, const char* text);

// Sets bit n of a bit set (byte n / 8, bit n % 8 from the low end); 0 when
// n is negative or beyond length bytes, else 1.
int BitSet_Set(int n, unsigned char* bytes, int length);

// Common record.
int VekDevDef_SetSheetKind(VekDeviceDef* def, int kind);  // 1..23
// Pen record. Holder kinds 1..20.
int VekDevDef_SetHolder(VekDeviceDef* def, int kind);
// 0 when the kind has no thickness (colour) set or code does not fit it.
int VekDevDef_AllowThick(VekDeviceDef* def, int kind, int code);
int VekDevDef_AllowColor(VekDeviceDef* def, int kind, int code);
int VekDevDef_SetFeedKind(VekDeviceDef* def, int feed_kind);  // 0..7
int VekDevDef_SetMaterial(VekDeviceDef* def, int material);   // 1..54

// One machine: its id and its four records in disk form.
struct VekMachiMachine {
  int mid;
  VekDeviceDef def;
};

// Writes VEKMACHI.IDX, .COM, .PRM, .PEN and .FON into folder: machine i's
// records become record i of each data file, the index lists the machines
// in the order given. 1 on success, 0 when a file cannot be written.
int VekMachi_WriteFiles(const char* folder, const VekMachiMachine* machines, int count);

// Lower level, for fixtures that share records or break the files.
// Writes count index entries (12 bytes each) to path, replacing the file.
int VekMachi_WriteIndex(const char* path, const VekMachIdxEntry* entries, int count);
// Writes count 256-byte records to path, replacing the file.
int VekMachi_WriteRecords(const char* path, const void* records, int count);
// Writes size raw bytes to path, replacing the file (cut or odd files).
int VekMachi_WriteBytes(const char* path, const void* bytes, size_t size);
