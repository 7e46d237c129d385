// The CAD parts backup: the first copies of the maker's parts files
// EPART000.G01 to .G05 are kept in the user cabinet's BACKUP\EPARTS folder,
// copied from the supplied parts folder of the local or the common
// cabinets, as the maker's installation registers them under
// HKEY_LOCAL_MACHINE.
#pragma once

// The result codes.
enum : int {
  kPartsBakDone = 0,
  kPartsBakNoCabinet = -1001,
  kPartsBakNoUserCabinet = -1002,
  kPartsBakNoSource = -1003,
  kPartsBakUserNotFolder = -1004,
  kPartsBakBackupNotMade = -1005,
  kPartsBakBackupNotFolder = -1006,
  kPartsBakEpartsNotMade = -1007,
  kPartsBakEpartsNotFolder = -1008,
  kPartsBakCopyFailed = -1100,  // + the position (0..4) of the first failing file
};

// Copies the parts files that are missing in the backup. common: the flag
// of the command line (the common cabinets when both are registered).
int PartsBak_Run(bool common);
