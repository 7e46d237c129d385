// The run of the special printing tool: the frame file read, the device
// link opened for the first record's machine, the window until it closes,
// the records written back when a function changed them, and the exit code.
#pragma once

struct VekSheetRecord;

// Reads the frame, switches off the system's error boxes, marks a missing
// first drawing and links to the first record's machine (listener 32).
// 0 with *head and *count set; 1 when there is nothing to run (no record,
// or a first record without a machine id), with nothing linked.
int VekExPrn_Init(const char* path, VekSheetRecord** head, int* count);
// Closes the link; when changed, rewrites the frame file. The exit code:
// `changed`, or 0 when the rewrite failed (the error box says so and the
// old file stays whole, so the spooler keeps its records). Frees the list.
int VekExPrn_Term(int changed, VekSheetRecord** head);
// The whole run; the exit code.
int VekExPrn_Run(const char* path);
// The program: arguments, then the run.
int VekExPrn_Main(int argc, char** argv);
