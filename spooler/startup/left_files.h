// What a killed spooler (or a program it ran) left in the machine's folders:
// the print sheets, page scripts and frames of a dispatch in the temporary
// folder, and the half-written print sheets ("~PS<pid>_<n>.TMP") beside the
// sheets of the temporary and spool folders. Cleared at the next start.
#pragma once

#include <set>
#include <string>

// The names in the folder (a Windows path) that are such leftovers: plain
// files (never a folder) named by a process that no longer runs
// (the temporary names carry their maker's process id), whose base no
// listed job names (`listed`: upper-case bases, folder included). Nothing
// is deleted here.
std::set<std::string> VekSpool_LeftFiles(const std::string& folder, const std::set<std::string>& listed);
// Deletes the leftovers of the machine's temporary and spool folders; the
// number deleted. Called at the start, after the list is restored and the
// earlier start's output programs have ended.
int VekSpool_ClearLeftFiles();
