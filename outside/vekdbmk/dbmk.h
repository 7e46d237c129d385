// VEKDBMK, the maker's drawing down-level converter: reads one drawing and
// writes it as another at an older drawing-database level.
//
//   vekdbmk SOURCE TARGET LEVEL [PARAMETERS] /D0|/D1
//
// Our drawings have one format; what an older level changes for the pen
// tools is a STEP drawing's extension level: at level 0 a "STEP" level at
// header 386 is cleared, so the drawing is read through its pens. Any other
// level writes an unchanged copy. The parameter file ("DownLevel 1") and
// "/D0", "/D1" are accepted and change nothing.
#pragma once

#include <string>

// Exit codes.
constexpr int kDbmkDone = 0;
constexpr int kDbmkBadArguments = 1;
constexpr int kDbmkUnreadable = 2;
constexpr int kDbmkNotWritten = 3;

struct DbmkRequest {
  std::string source;      // Windows texts, as given
  std::string target;
  int level = 0;
  std::string parameters;  // empty when none was given
  bool keep = false;       // "/D1"
};

// The arguments after the program name. False with the reason (UTF-8,
// naming the argument) when they do not make a request.
bool Dbmk_ParseArguments(int argc, const char* const* argv, DbmkRequest* out, std::string* why);
// Converts: kDbmkDone, or kDbmkUnreadable / kDbmkNotWritten with the
// reason (UTF-8). The target appears whole or not at all.
int Dbmk_Convert(const DbmkRequest& request, std::string* why);
