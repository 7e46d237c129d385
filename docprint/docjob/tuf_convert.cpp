/*
 * Decides which file the TUF2DRW converter is given and runs it on that file. CadConv_TufPrepare
 * reads the whole TUF file, splits it into lines that keep their line ends, and looks for lines
 * starting with the three setting words. When the file needs no ids, it hands back the original
 * path. Otherwise it builds a copy with the missing id lines after each print line and writes it
 * beside the original with the extension ".T#_". CadConv_TufToDrawing runs the converter on that
 * path and removes the copy only when one was made.
 */
#include "docprint/docjob/tuf_convert.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawlib/programs.h"
#include "drawlib/whole_file.h"
#include "platform/kernel/system.h"
#include "toolframe/dos_files.h"

namespace {

bool startsWith(const std::string& line, const char* prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Lines with their line ends, so nothing is split or joined.
std::vector<std::string> splitLines(const std::vector<unsigned char>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (unsigned char b : bytes) {
    line += static_cast<char>(b);
    if (b == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string lineEndOf(const std::string& line) {
  // "\r\n" is tested before "\n", so a CRLF line hands both bytes to the lines inserted after it.
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return "\r\n";
  if (!line.empty() && line.back() == '\n') return "\n";
  return "";
}

}  // namespace

int CadConv_TufPrepare(long machine_id, int network_id, const char* tuf_file, std::string* to_convert,
                       bool* made) {
  *made = false;
  std::vector<unsigned char> bytes;
  if (!tuf_file || !WholeFile_Read(tuf_file, &bytes)) return 0;
  const std::vector<std::string> lines = splitLines(bytes);
  // The flags cover the whole file: a single VEK_MID line anywhere stops VEK_MID from being
  // inserted after every print line.
  bool has_print = false, has_mid = false, has_netid = false;
  for (const std::string& line : lines) {
    has_print |= startsWith(line, "VEK_PRINT");
    has_mid |= startsWith(line, "VEK_MID");
    has_netid |= startsWith(line, "VEK_NETID");
  }
  // If only one id is present, the file is still copied, and only the other id is inserted.
  if (!has_print || (has_mid && has_netid)) {
    *to_convert = tuf_file;
    return 1;
  }
  std::string copy;
  for (const std::string& line : lines) {
    copy += line;
    // Only a line that starts with the word counts; a line that merely contains VEK_PRINT is
    // copied unchanged.
    if (!startsWith(line, "VEK_PRINT")) continue;
    std::string end = lineEndOf(line);
    if (end.empty()) {  // a last line without its end still ends before the new ones
      end = "\r\n";
      copy += end;
    }
    char text[64];
    if (!has_mid) {
      std::snprintf(text, sizeof text, "%s,%ld", "VEK_MID", machine_id);
      copy += text + end;
    }
    if (!has_netid) {
      std::snprintf(text, sizeof text, "%s,%d", "VEK_NETID", static_cast<int>(static_cast<short>(network_id)));
      copy += text + end;
    }
  }
  char copy_path[1024] = {};
  // A non-zero result from the extension change means no copy path, so nothing is written and 0 is
  // returned.
  if (VekDos_ChangeExt(tuf_file, ".T#_", copy_path, sizeof copy_path) != 0) return 0;
  const UINT old_mode = SetErrorMode(0x8001);
  // The changed error mode covers only the write and is restored whether the write succeeds or
  // fails.
  const bool written = WholeFile_Write(copy_path, copy);
  SetErrorMode(old_mode);
  if (!written) return 0;
  *to_convert = copy_path;
  *made = true;
  return 1;
}

int CadConv_TufToDrawing(long machine_id, int network_id, const char* tuf_file, const char* drawing) {
  std::string source;
  bool made = false;
  if (!CadConv_TufPrepare(machine_id, network_id, tuf_file, &source, &made)) return 0;
  const intptr_t code = Exe_Spawn(0, "TUF2DRW.EXE", "TUF2DRW.EXE", source.c_str(), drawing, nullptr);
  // The copy is deleted whatever the converter's exit code was; the original file is never
  // deleted.
  if (made) VekDos_RemoveFile(source.c_str());
  return code == 0;
}
