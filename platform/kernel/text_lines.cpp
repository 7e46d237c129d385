/*
 * Splits text into lines at each '\n' and drops one '\r' before it; a final newline adds no empty
 * line, and empty text gives none.
 */
#include "platform/kernel/text.h"

std::vector<std::string> Kernel_SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}
