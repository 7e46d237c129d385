// The settings library: the suite's folders, the per-machine ini files
// (MidIni), the OS/2-style system ini and the network identity of this
// computer, all answered from the suite root ($VEK_ROOT) and its vek.conf.
//
// Folders come back as Windows texts (CP932) through the drive mapping of
// vek.conf ("C:\tmp\0", "Q:\2"), without a trailing "\", in caller buffers
// of MAX_PATH (260) bytes. A folder function returns nonzero on success and
// 0 with an empty text when there is no root or the answer does not fit.
// Per-machine folders (spool, tmp and the tmp sub-folders) are made on first
// use.
//
//   root/vek                 VekIni_GetVekDir
//   root/spool/<mid>         VekIni_GetSpoolDir
//   root/tmp/<mid>           VekIni_GetTmpDir, VekIni_GetTmp100Dir (0: common)
//   root/tmp/<mid>/book      VekIni_GetTmpMetaBookDir
//   root/tmp/<mid>/qdmlmeta  VekIni_GetTmpQdmlMetaDir
//   root/tmp/system          VekIni_GetSystemTempPath
//   root/fonts, symbols, sheets, patterns, cabrun
//   root/cabinet/<1|2|6>     VekIni_GetTolvanCabinetDir
//   root/ini/VEK<mid>.INI    MidIni
//   root/ini/QUZOS2.INI      the OS/2-style system ini
//   program folder           VekIni_GetQuzprogsDir, VekIni_GetQuzprogsDir2
#pragma once

#include "platform/kernel/win_types.h"

// Folders. buffer: MAX_PATH bytes.
int VekIni_GetVekDir(char* buffer);
int VekIni_GetSpoolDir(int mid, char* buffer);
int VekIni_GetTmpDir(int mid, char* buffer);
int VekIni_GetTmp100Dir(int mid, char* buffer);
int VekIni_GetTmpMetaBookDir(int mid, char* buffer);
int VekIni_GetTmpQdmlMetaDir(int mid, char* buffer);
int VekIni_GetSystemTempPath(char* buffer);
int VekIni_GetSheetDir(char* buffer);
int VekIni_GetFontDir(char* buffer);
int VekIni_GetSymbolDir(char* buffer);
int VekIni_GetPPatternDir(char* buffer);
int VekIni_GetCabrunDir(char* buffer);
// kind 1, 2 or 6; any other kind fails.
int VekIni_GetTolvanCabinetDir(int kind, char* buffer);
// The drive letter of that cabinet's answer; 0 when it has none.
char VekIni_GetTolvanCabinetDrive(int kind);
// The maker's program folder: the folder of the running program.
int VekIni_GetQuzprogsDir(char* buffer);
int VekIni_GetQuzprogsDir2(char* buffer);

// MidIni, the per-machine ini. One file is open for reading and one for
// writing per thread; an open replaces the thread's previous one.
int VekIni_ReadMidIni_Open(int mid);
// The value, else the default (cut to size - 1 bytes); the length of the
// text. Without an open file: 0 and an empty text.
int VekIni_ReadMidIni(const char* section, const char* key, const char* default_value, char* buffer,
                      int size);
void VekIni_ReadMidIni_Close();
// The key of the open file read as a short number; the fallback when it is
// missing, not a number or outside low..high.
int VekIni_ReadMidIniShort(const char* section, const char* key, int fallback, int low, int high);
int VekIni_WriteMidIni_Open(int mid);
// Nonzero when stored. A null value deletes the key.
int VekIni_WriteMidIni(const char* section, const char* key, const char* value);
void VekIni_WriteMidIni_Close();

// [SPL] SplMode 1..3 (anything else reads as 1), ProgressBar (default 1),
// VekPen (default 0); [DEF] Count (default 1, below 1 reads as 1),
// HardInner (default 0; 1 when set).
int VekIni_ReadMid_Spl_SplMode(int mid);
int VekIni_ReadMid_Spl_ProgressBar(int mid);
int VekIni_ReadMid_Spl_VekPen(int mid);
int VekIni_WriteMid_Spl_SplMode(int mid, int value);
int VekIni_WriteMid_Spl_ProgressBar(int mid, int value);
int VekIni_WriteMid_Spl_VekPen(int mid, int value);
// [SPL] LOMVARV2 of machine 0's file: the RIP engine's version-2 mode of
// machines 8651 and 8653 (default 0).
int VekIni_ReadMid_Spl_LomVarV2();
int VekIni_WriteMid_Spl_LomVarV2(int value);
int VekIni_ReadMid_Def_Count(int mid);
int VekIni_ReadMid_Def_HardInner(int mid);

// The OS/2-style system ini, open for reading per thread. Open: nonzero
// when the file exists.
int VekIni_ReadOS2Ini_Open();
int VekIni_ReadOS2Ini(const char* section, const char* key, const char* default_value, char* buffer,
                      int size);
void VekIni_ReadOS2Ini_Close();

// Network: vek.conf [network] netid and [computers] "id = name, kind, role".
// Nonzero with this computer's net id in *id (when id is not null).
int VekIni_SovGetNetID(USHORT* id);
// The computer of a net id (0: this computer: its configured name, else
// GetComputerName) in CP932; buffer: MAX_PATH bytes. 0 and an empty text
// when the id is not configured.
int VekIni_SovGetNetName(int id, char* buffer);
// Kind 3: the computers of the network (role "net"); kind 4: those of the
// YQ system, role "yq" (their ids follow the network's). Returns how many
// there are (0 for any other kind). ids, when not null, receives up to
// max_ids of their net ids in ascending order.
int VekIni_SovGetNetCount(int kind, USHORT* ids = nullptr, int max_ids = 0);
// The configured kind of a computer (0: this one); 0 when unknown.
int VekIni_QuerySovNetComputerKind(int id);
// vek.conf [system] vekenv and stage (decimal or 0x hex); 0 when missing.
int VekIni_IsVekEnv();
int VekIni_GetSystemStage();
// Cabinet file control: nothing to exclude here; always 1.
int VekIni_SysCab_FileCtl_exclusion();
