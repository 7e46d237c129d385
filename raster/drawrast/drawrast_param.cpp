// The parameter file of DRAWRAST: ten lines, the first eight required.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "raster/drawrast/drawrast.h"
#include "raster/params/param_text.h"

namespace {

// Every format failure ends here, printing the common diagnostic and giving code 11.
int Bad(const char* path) {
  std::printf("DraftRast ﾊﾟﾗﾒｰﾀﾌｧｲﾙ不正 [%s]\n", path);
  return kDrawRastBadParam;
}

// A line into its field: false when it does not fit, so that no path is
// ever cut to another file's name.
bool Put(char* field, size_t size, const std::string& line) {
  // The field keeps one byte for the terminator: a 259-character line fits a 260-byte field, while
  // a 260-character line is refused.
  if (line.size() >= size) return false;
  std::memcpy(field, line.data(), line.size());
  field[line.size()] = '\0';
  return true;
}

}  // namespace

int DraftRast_ReadParam(const char* path, DrawRastParam* block) {
  // Zeroing first lets an absent optional line read as an empty field, or as a plain flag of 0.
  std::memset(block, 0, sizeof *block);
  std::vector<std::string> lines;
  std::string why;
  if (!rastprm::ReadLines(path, &lines, &why)) {
    std::printf("DraftRast_ReadParam  fopen [%s]\n", path);
    std::printf("DraftRast ﾊﾟﾗﾒｰﾀﾌｧｲﾙ不正 [%s]\n", path);
    return kDrawRastNoParam;
  }
  if (lines.size() < 8) return Bad(path);
  struct Field {
    char* at;
    size_t size;
  } fields[] = {{block->drawing, sizeof block->drawing},   {block->sheet, sizeof block->sheet},
                {block->pen_file, sizeof block->pen_file}, {block->target, sizeof block->target},
                {block->number, sizeof block->number},     {block->offset, sizeof block->offset},
                {block->image_rect, sizeof block->image_rect}, {block->machine, sizeof block->machine},
                {block->primitive, sizeof block->primitive}};
  for (size_t i = 0; i < std::size(fields) && i < lines.size(); ++i)
    if (!Put(fields[i].at, fields[i].size, lines[i])) {
      std::printf("DraftRast_ReadParam  line %zu is longer than its field of %zu bytes [%s]\n", i + 1,
                  fields[i].size - 1, path);
      return Bad(path);
    }
  if (lines.size() >= 10) {
    char flag[kDrawRastTextField];
    if (!Put(flag, sizeof flag, lines[9])) return Bad(path);
    block->plain = static_cast<int32_t>(std::atol(flag));
  }
  double x = 0, y = 0;
  // Only the first two numbers are needed; anything after them on the line is not checked.
  if (std::sscanf(block->offset, " %lf %lf", &x, &y) != 2) {
    std::printf("DraftRast_ReadParam  the offset line holds no two numbers [%s]\n", block->offset);
    return Bad(path);
  }
  return 0;
}
