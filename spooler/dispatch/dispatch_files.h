// The files the dispatch leaves for the programs it starts: pen property
// files, the machine's colour file, and beside every sheet for the device
// main program the device information (".HDS"), the multi-sheet list
// (".MLS"), the pen-sorted drawing (".IDL"), the image-print list (".PIM")
// and the mirrored copy of the drawing (".U01"), which the end of the sheet
// clears again.
#pragma once

#include <string>

#include "platform/kernel/win_types.h"
#include "platform/user/user_types.h"
#include "toolframe/printsheet/sheet_job.h"

// "<common temporary folder>\<mid><ext>".
std::string VekSpool_CommonTempFile(long machine_id, const char* ext);

// Every sheet of the head job that takes its pens from its drawing gets its
// ".PPP" made from the drawing; the others keep the pen-property bit only
// with a ".PPP" made from their ".PSH". 0 after the failure box.
int VekSpool_PenPropertyFiles(HWND dialog);
// The end of the head job's printing: its sheets that carry their own pen
// settings (multi-sheet kind 2 or 3, a ".PSH") lose the pen-property bit,
// so that the next print makes their ".PPP" again from those settings. The
// job's save file is rewritten when a bit changed.
void VekSpool_ForgetPenProperties();
// The machine's colour file copied into the sheet folder as "<mid>.CLR"
// when it exists.
void VekSpool_CopyColourFile();
// Prepares the copy of sheet `sheet_index` of the head job for the device
// main program (flags, largest placed x, the multi-sheet list of a job's
// first sheet, pen-use bits, pen sort, machine bytes, device information
// file, image-print list). 0 when the image-print list cannot be written.
int VekSpool_PrepareDeviceSheet(HWND dialog, int sheet_index, VekSheetRecord* copy);
// The image-print list of an image-print machine for the sheet: 1, or 0
// after the failure box.
int VekSpool_WriteImageList(HWND dialog, VekSheetRecord* record, const char* ps_path);
// The end of a sheet: device information files and the mirrored copy
// deleted; image-print machines hand the sheet's record to the preview
// image maker.
void ImagePrintFinish(HWND dialog, const VekSheetRecord* record);

// The device main program plots a copy of the drawing mirrored about the
// middle of its width, unless the device mirrors itself (print sheet byte
// 604 = 1, set for RIP machines and 8652/8654).
bool VekSpool_DeviceWantsMirror(const VekPrintCondition& sheet);
// Makes that copy beside the drawing (or in the machine's temporary
// folder) and answers its path; empty when it could not be made. One copy
// lives at a time: the next one, or the end of its sheet, removes it.
// Made on the device main program's thread, removed by the dialog's.
std::string VekSpool_MakeMirroredCopy(const std::string& drawing, const VekPrintCondition& sheet, int mid);
void VekSpool_DropMirroredCopy();
