// What the parts of the job transfer share: the plan of a sheet's files,
// the seams and the small file questions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spooler/transfer/throw_cabinet.h"
#include "spooler/transfer/throw_remote.h"

// One file of a sheet, as it will go on the wire.
struct ThrowPlannedFile {
  int id = 0;
  std::string path;           // what is sent
  int16_t delete_flag = 0;    // offset 318 of its header
  int16_t command_index = 0;  // offset 314: FTF command index + 1, 0 not given
  bool delete_after = false;  // removed after the final reply
  bool temporary = false;     // made for the transfer: removed whatever happens
  bool is_ftf = false;        // the FTF file goes last of the deletions
  // A file made for the transfer from convert_from into a temporary name
  // when it is sent: a class-202 image as a BMP, a short calculation sheet
  // in its long form, or a plain copy.
  std::string convert_from;
  int make = 0;
};
enum ThrowMake : int { kThrowMakeNone = 0, kThrowMakeBmp = 1, kThrowMakeLongK3s = 2, kThrowMakeCopy = 3 };

struct ThrowSheetPlan {
  std::vector<ThrowPlannedFile> files;
  // The operator's message of a missing required file (the job stops).
  std::string error;
  // Messages of left-out files (the job goes on).
  std::vector<std::string> notes;
  bool unreadable = false;    // pasted images could not be read
};

// The files of a sheet in wire order. A plan never makes files; the print
// sheet and converted images get their temporary names when sent.
ThrowSheetPlan ThrowRemote_Plan(VekSheetRecord* record, int network_index, const char* psh_path);

void ThrowRemote_Sleep(DWORD ms);
void ThrowRemote_Message(const char* text);
// -1 for a missing file.
int64_t ThrowRemote_FileSize(const char* path);
bool ThrowRemote_Exists(const char* path);
// Record bytes by their offsets.
inline uint8_t* ThrowRemote_Bytes(VekSheetRecord* record) { return reinterpret_cast<uint8_t*>(record); }
constexpr int kRecDeleteAfter = 1523;
constexpr int kRecDeleteSheet = 1524;
constexpr int kRecFileFlags = 1525;
constexpr int kRecDeleteImages = 1526;
constexpr int kRecCopies = 1361;
constexpr int kRecClass2 = 2211;
constexpr int kRecContinuous = 2945;
constexpr int kRecNetIndex = 2946;
constexpr int kRecOrigin = 2948;
