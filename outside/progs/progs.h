// The small outside programs the spooler starts: the settings tools that
// only look at a frame file (VEKHARD, VEKPENOF), the machine defaults
// (VEKDEF), the print-sheet setting program (KZM_100), the KZM main program
// that starts a machine's spooler (KZMMAIN) and the file submission
// (VEKMETRA). Their mains are thin; what they do is here.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct VekSheetRecord;

// Frame files: whole sheet records (3210 bytes each), at least one.
// 1 with the record count, or 0 with *why (UTF-8) and, for a box, *words:
// the path and the reason in Japanese (UTF-8).
int Progs_FrameRecords(const char* path, long* count, std::string* why, std::string* words = nullptr);

// The machine defaults VEKDEF shows and sets: [SPL] SplMode, ProgressBar,
// VekPen and [DEF] Count, HardInner of the MidIni, one "SECTION KEY=VALUE"
// line each.
std::string Progs_DefaultsText(int mid);
void Progs_PrintDefaults(int mid, FILE* out);
// Writes "KEY=VALUE" (key case ignored, value a whole number). 1 stored;
// 0 with *why for an unknown key, a bad value or a failed write.
int Progs_SetDefault(int mid, const char* assignment, std::string* why);

// The standard inputs of objects 1..9 of a machine, one line per object:
// "OBJECT n MODEL m KEY=VALUE ...".
std::string Progs_StdInputsText(int mid);
void Progs_PrintStdInputs(int mid, FILE* out);

// What a program the operator starts from the spooler did, or why it could
// not, in a box on the display: such a program has no terminal anybody
// reads. The headline is the suite's (CP932), the detail the program's own
// line (UTF-8) as it also goes to standard output or standard error.
void Progs_ShowOutcome(const char* caption, const char* headline, const std::string& detail, bool failed);

// The job pipe of a machine on this computer ("\PIPE\VEK\APM<mid>").
std::string Progs_JobPipe(int mid);
// Whether a spooler serves it now.
bool Progs_SpoolerServes(int mid);
// Starts "VEKSPOOL.EXE <mid>" detached. 1 started.
int Progs_StartSpooler(int mid);

// A VEKMETRA parameter file: "MID n", one kind line ("DRAFT", "K3S",
// "TEXT", "BMP", "TIFF" or "FTF" and the file's path) and "CONTINUE n".
struct MetraParams {
  long mid = 0;
  std::string word;  // the kind word
  int kind = 0;      // sheet kind
  std::string path;  // CP932
  bool continuous = false;
};
// 1 read; 0 with *why when the file is missing or a line is wrong.
int Progs_ReadMetraParams(const char* param_path, MetraParams* out, std::string* why);
// The sheet record of the submission: drawings through the machine's
// defaults for their file, other files by the defaults of their sheet kind.
// 1, or 0 with *why when the file cannot be used.
int Progs_MetraSheet(const MetraParams& params, VekSheetRecord* record, std::string* why);

// Exit codes of vekmetra.
constexpr int kMetraSent = 0, kMetraBadFile = 1, kMetraNoSpooler = 2, kMetraRefused = 3;
// The whole submission; wait_ms bounds the wait for a spooler started
// through KZMMAIN.
int Progs_Metra(const char* param_path, int wait_ms, std::string* why);
