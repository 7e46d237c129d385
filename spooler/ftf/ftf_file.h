// Reading FTF files for the commands of one code, and rewriting one of
// those commands in place.
//
// The enumerator and the rewriter keep their open files per thread: the job
// reception and a job transfer may each run one at the same time. Files are
// read as bytes; lines of any length pass through the rewriter unchanged but
// for the one command it replaces, line ends included.
#pragma once

#include "spooler/ftf/ftf_command.h"

// 1 with the values of the first command of that code; 0 when there is none
// or the file cannot be opened ("FTFﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ[%s]\n" on standard output).
int Ftf_FindFirst(const char* ftf_path, int code, FtfParam* out);

// 1 when the enumeration started; 0 when the file cannot be opened or this
// thread has one open.
int EnumCOM_Start(const char* ftf_path, int code);
// 1 with the next command of the code (out may be null); 0 at the end.
int EnumCOM_Next(FtfParam* out);
// 1, or 0 when no enumeration is open on this thread.
int EnumCOM_End();

// The rewrite goes to a temporary file beside the FTF file, renamed over it
// by COMChange_End. 0 when the file cannot be read, is empty, the temporary
// file cannot be made, or this thread has a rewrite open.
int COMChange_Start(const char* ftf_path, int code);
// Passes text to the next command of the code and writes it anew from
// values, or unchanged without values. 1 after it, 0 at the end of the file.
int COMChange_Write(const FtfParam* values);
// Copies the rest, replaces the FTF file. 1 when the file was replaced; 0
// (the FTF file untouched, the temporary file gone) when anything failed.
int COMChange_End();

// After the reception of an FTF companion (id 11 pasted image, 14 OVERF,
// 15 ESCF): the received file's name, the FTF path with ".B" (id 11) or
// ".E" and name_number in hexadecimal, goes into out_name (MAX_PATH bytes)
// and into the command_index-th command (from 0) of the id's code. 1, or 0
// when the id has no command, there is no such command or the rewrite fails.
int FtfBaseChange(const char* ftf_path, int file_id, int command_index, int name_number, char* out_name);
