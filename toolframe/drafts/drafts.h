// Monitor drafts: temporary drawings made for the monitor from a sheet's
// drawing and its machine (frame drawing, mirrored copy, placed copy with
// the frame or the valid area), and the overlays drawn into the monitor
// drawing "*" (paper outline, result-sheet frame, layout information).
//
// Everything goes through the drawing-database manager. A draft lies beside
// its drawing with the draft's extension, or in the machine's temporary
// folder where that place will not do (TmpFile_DraftPath). Each kind keeps
// the path of its last draft, so the next draft of that kind or its delete
// function removes the file. Out paths hold MAX_PATH (260) bytes. Failures
// print their line on standard output, as the callers' logs expect.
#pragma once

#include "base/devdef/device_def.h"
#include "toolframe/dbcal.h"
#include "toolframe/geometry/mtx.h"
#include "toolframe/printsheet/print_condition.h"

// ".M01": a copy of the machine's frame drawing (the roll frame for roll
// feed when it exists, else the sheet frame). 1, or 0 with its line.
int MachineFrameDraft_Make(const char* drawing_path, const VekDeviceDef* device,
                           const VekPrintCondition* sheet, char* out_path);
// Deletes the last ".M01" draft; the path some callers pass is not needed.
void MachineFrameDraft_Del(const char* ignored = nullptr);

// ".Z01": a copy of the drawing, mirrored about x = extent x / 2 for a
// back-side print (byte 604 = 2). 1, or 0 with its line.
int VekDb_ZumenDraft(const char* drawing_path, const VekPrintCondition* sheet, char* out_path);
void VekDb_ZumenDraftDel();

// ".D01": the drawing mirrored for a back side, transformed by `matrix`,
// with the machine's frame drawing's header and elements added.
int VekDb_Machine_and_Draft(const char* drawing_path, const VekDeviceDef* device,
                            const VekPrintCondition* sheet, const Mtx* matrix, char* out_path);
void VekDb_Machine_and_DraftDel(const char* drawing_path);

// ".L01": the drawing placed as for ".D01" with the machine's valid area
// (0, 0)-(paper width, paper height) as a closed rectangle and header
// rectangle A.
int VekDb_MachineLimit_and_Draft(const char* drawing_path, const VekDeviceDef* device,
                                 const VekPrintCondition* sheet, const Mtx* matrix, char* out_path);
void VekDb_MachineLimit_and_DraftDel();

// ".U01": a copy mirrored about x = width / 2. Its machine's temporary
// folder serves when the place beside the drawing will not do (machine 0:
// the common one). 1, or 0 with its line.
int VekDos_MakeReverseDraft(const char* drawing_path, double width, double height, char* out_path,
                            int machine_id = 0);
void VekDos_MakeReverseDraftDel();
// Hands the last ".U01" copy over to the caller: no later copy and no
// VekDos_MakeReverseDraftDel removes it (a division's mirrored parts, one
// copy each, all of them kept).
void VekDos_MakeReverseDraftKeep();

// --- overlays in an open drawing: each replaces its earlier group ---------
// Paper outline "VEKPAPER_FRAME" (pen 8) with the caption "用紙サイズ".
int VekDb_PaperFrame(DBCB* dbcb, double width, double height, const Mtx* matrix);
// Result-sheet frame "VEKSEIKA <n>" (pen 1 when current, else 6) with the
// caption "成果シート  " and, unless hidden, the text without blanks centred.
int VekDb_SeikaFrame_Draw(DBCB* dbcb, int without_text, int sheet_number, int current, const char* text,
                          double width, double height, const Mtx* matrix);
// Layout information "VEKHAITI_INFO": the binding band and the distances
// between the paper's edges and the drawing; nothing but the deletion of the
// old group when there is nothing to show.
int VekDb_HaitiInfo(DBCB* dbcb, double vertical, double horizontal, int binding_side, double binding,
                    double width, double height, const Mtx* matrix);

// The result-sheet frame drawn into the monitor drawing "*". 1, or 0 with
// its line when "*" cannot be opened.
int MachineFrameDraft_SheetEdit_Multi(int sheet_number, int current, const char* text, double width,
                                      double height, const Mtx* matrix);
int MachineFrameDraft_SheetEdit(const char* text, double width, double height, const Mtx* matrix);
