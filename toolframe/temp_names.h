// Unique temporary file names in a machine's temporary folder
// (VekIni_GetTmpDir). Output buffers hold MAX_PATH (260) bytes.
#pragma once

// A name "<folder>\<number in hex><ext>" that names no existing file.
// The number is made of this process's id and a per-process counter, so two
// processes never get the same name; nothing is created. When every number
// of this process names an existing file, names "<time stamp>-<process id in
// hex><ext>" from VekDos_TimeStampSec are tried, waiting 1 s after each one
// that exists. 1; 0 with an empty text when the folder cannot be had or
// the name would pass 259 bytes (or no free name turned up within a minute).
int TmpFile_UniqueNameExt(int machine_id, char* out_path, const char* ext);
// The same with the extension ".WF".
int TmpFile_UniqueName(int machine_id, char* out_path);
// A new empty file in the same folder, named and created exclusively by the
// kernel ("XXXX.TMP"). 1; 0 with an empty text on failure.
int TmpFile_GetTempFileName(int machine_id, char* out_path);

// Whether a file made from the drawing may be written at `beside`: not the
// drawing's own file (after the path mapping, without case), and a place
// where a new file can be written (no folder standing there, a folder that
// takes files). 1 or 0.
int TmpFile_BesideUsable(const char* drawing_path, const char* beside);

// Where a temporary drawing made from a drawing goes (monitor drafts, pen
// tests): the drawing's path with `ext`, unless that place will not do, and
// then a unique name with `ext` in the machine's temporary folder. The place
// beside the drawing will not do when no drawing path is given, when the
// drawing lies on drive A or B (floppies in the suite's world; letters as the
// configuration maps them), when the draft path is the drawing's own path (a
// draft shown again would delete its source), or when nothing can be written
// there (a read-only folder or medium, a folder of that name). An existing
// file beside the drawing is kept; the caller deletes it. 1; 0 with an empty
// text when neither place can be had.
int TmpFile_DraftPath(const char* drawing_path, const char* ext, int machine_id, char* out_path);

// Tests: names are made as if the process id were `pid` (0: the real id
// again), so the large-id numbering can be tried on any host.
void TmpFile_SetProcessIdForTests(unsigned long pid);
