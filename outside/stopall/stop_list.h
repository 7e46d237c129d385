// Ending the suite's background programs: the programs a control file
// names, running from the program folder in our own run directory.
#pragma once

#include <string>
#include <vector>

// The program names of a control file (CP932 lines, one name each; "#"
// starts a comment; blanks around a name are dropped). False when the file
// cannot be read.
bool StopAll_ReadList(const char* path, std::vector<std::string>* names);

struct StopAllEnded {
  std::string program;  // the program's file name (CP932)
  unsigned pid = 0;
  enum How { Asked, Killed, Failed } how = Asked;
};

// Every process of the user that runs a listed program of the program
// folder with our run directory, but this process, is asked to end
// (SIGTERM); those still running after `grace_ms` are killed. One entry a
// process, in the order they were found.
std::vector<StopAllEnded> StopAll_EndListed(const std::vector<std::string>& names, unsigned grace_ms);

// The line of an entry: "<program> <pid> ended|killed after 10 s|could not
// be ended" (CP932).
std::string StopAll_Line(const StopAllEnded& ended, unsigned grace_ms);
