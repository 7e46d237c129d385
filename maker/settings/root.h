// The suite root: its layout, `vekroot init` and `vekroot show`.
#pragma once

#include <string>
#include <vector>

// A machine every new root gets, with the MidIni values it starts with.
// Machine 0 holds the settings common to all machines.
struct VekRootMachine {
  int mid;
  const char* description;  // ASCII: goes into vek.conf [machines]
  int spl_mode;             // [SPL] SplMode
  int progress_bar;         // [SPL] ProgressBar
  int vek_pen;              // [SPL] VekPen
  int def_count;            // [DEF] Count
  int hard_inner;           // [DEF] HardInner
};
const std::vector<VekRootMachine>& VekRoot_Machines();

// The folders of a root, relative, parents before children.
const std::vector<std::string>& VekRoot_Folders();

// The files a new root starts with: relative name and content (vek.conf in
// UTF-8, every other file in CP932).
struct VekRootFile {
  std::string relative;
  std::string content;
};
// computer_name: this computer's name in CP932.
std::vector<VekRootFile> VekRoot_Files(const std::string& computer_name);

// Creates a root in the folder named by dir (a text the kernel maps), or
// adds what is missing to an existing root without changing any file.
// Refuses, writing nothing, a non-empty folder that holds no vek.conf.
// Returns 0 on success; else nonzero with *message (CP932) saying why.
// Afterwards *message says what was done.
int VekRoot_Init(const char* dir, std::string* message);

// What the settings library answers on $VEK_ROOT, one line per answer, in
// UTF-8 (each folder with its native path). Returns 0 when every folder was
// answered, 1 otherwise; 2 (with a message in *out) without a root.
int VekRoot_Show(std::string* out);
