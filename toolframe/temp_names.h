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

// Tests: names are made as if the process id were `pid` (0: the real id
// again), so the large-id numbering can be tried on any host.
void TmpFile_SetProcessIdForTests(unsigned long pid);
