// The suite root and its configuration file.
//
// $VEK_ROOT names the installed suite. Its vek.conf is the suite's
// configuration and its only UTF-8 file (administrators edit it by hand):
//
//   [drives]      C = .          letter = folder, relative to the root
//                 Q = cabinet
//   [network]     netid = 1
//   [computers]   1 = NAME, kind, role      (role: net or yq)
//   [system]      vekenv = 1, stage = 0
//   [machines]    101 = description
//   [netpipe]     SELF = host name
//   [fonts]       ＭＳ ゴシック = IPAGothic
//
// Lines are "key = value"; "#" and ";" start comments. Sections and keys
// match without case. Values are returned as written (UTF-8); callers that
// hand them to the suite convert them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Native path of the root ($VEK_ROOT made absolute), empty when unset.
std::string Kernel_RootDir();

// A value of vek.conf, or nullopt when the file, section or key is missing.
std::optional<std::string> Kernel_ConfigGet(const std::string& section, const std::string& key);
// All keys of a section in file order (key, value).
std::vector<std::pair<std::string, std::string>> Kernel_ConfigSection(const std::string& section);
// Names of the sections in file order, as written (case kept: "[printer VEK
// PDF]" names a printer); a name repeated in another case is listed once.
std::vector<std::string> Kernel_ConfigSections();

// Native folder a drive letter maps to (absolute), or empty when the letter
// is not configured. Letters compare without case.
std::string Kernel_DriveFolder(char letter);
// Every configured drive: letter (upper case) → absolute native folder.
std::map<char, std::string> Kernel_Drives();

// Reads the configuration from this file instead of the root's vek.conf
// (empty: the root's again).
void Kernel_ConfigUseFile(const std::string& native_path);

// Forgets the cached root and configuration so the next call reads them
// again (after $VEK_ROOT or vek.conf changed: tests, `vekroot init`).
void Kernel_ConfigReload();

// The run directory: $VEK_RUNDIR, else $XDG_RUNTIME_DIR/vek, else
// /tmp/vek-<uid>; created with mode 0700 on first use. Empty when it cannot
// be made or belongs to another user.
std::string Kernel_RunDir();
// The folder Kernel_RunDir chooses, whether or not it can be used: for
// messages that name it.
std::string Kernel_RunDirPath();
