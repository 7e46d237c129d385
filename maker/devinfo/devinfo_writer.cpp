/*
 * Builds the whole table text in memory, one [mid] section per row with a blank line between
 * sections, then writes it in one call that replaces any existing file. Zero numbers and null or
 * empty texts produce no line at all.
 */
#include "maker/devinfo/devinfo_writer.h"

#include <cstdio>
#include <string>

#include "platform/kernel/files.h"
#include "platform/kernel/handles.h"

static void AddInt(std::string* text, const char* key, int value) {
  // A zero value writes no line, so a key absent from the file and a key set to 0 read the same.
  if (!value) return;
  char line[64];
  std::snprintf(line, sizeof line, "%s=%d\r\n", key, value);
  text->append(line);
}

static void AddText(std::string* text, const char* key, const char* value) {
  if (!value || !*value) return;
  text->append(key);
  text->push_back('=');
  text->append(value);
  text->append("\r\n");
}

int DevInf_WriteTable(const char* path, const DevInfRow* rows, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const DevInfRow& row = rows[i];
    char head[32];
    std::snprintf(head, sizeof head, "[%d]\r\n", row.mid);
    // The blank line goes only between sections, never before the first.
    if (i > 0) text.append("\r\n");
    text.append(head);
    AddInt(&text, "SERIES", row.series);
    AddInt(&text, "PRINTDRIVER", row.printdriver);
    AddInt(&text, "PENRAST", row.penrast);
    AddInt(&text, "COLOR", row.color);
    AddInt(&text, "COLORMODE", row.colormode);
    AddText(&text, "UI", row.ui);
    AddInt(&text, "FLATBED", row.flatbed);
    AddInt(&text, "RESCOUNT", row.rescount);
    AddText(&text, "PRINTER", row.printer);
  }
  HANDLE file = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  // A short write counts as failure even when WriteFile itself succeeds.
  return ok && written == text.size();
}
