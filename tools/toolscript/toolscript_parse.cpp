// The script's text: its steps and the numbers in them.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/toolscript/toolscript_internal.h"

namespace {

// Trims trailing CR, spaces and tabs and leading spaces and tabs; a step left empty is dropped, so
// " ; click=1 ;" gives the single step "click=1".
void addStep(std::string step, std::vector<std::string>* steps) {
  while (!step.empty() && (step.back() == '\r' || step.back() == ' ' || step.back() == '\t')) step.pop_back();
  size_t start = 0;
  while (start < step.size() && (step[start] == ' ' || step[start] == '\t')) ++start;
  if (start < step.size()) steps->push_back(step.substr(start));
}

}  // namespace

// Splits at the first colon, so "3:4:5" fails because the second number stops at a colon, while
// "1.5:-2" gives 1.5 and -2. Either part empty fails.
bool ToolScript_ParsePair(const std::string& text, double* x, double* y) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string a = text.substr(0, colon), b = text.substr(colon + 1);
  char* end = nullptr;
  *x = std::strtod(a.c_str(), &end);
  if (a.empty() || *end) return false;
  *y = std::strtod(b.c_str(), &end);
  return !b.empty() && !*end;
}

bool ToolScript_SplitSteps(const std::string& script, std::vector<std::string>* steps, std::string* reason) {
  steps->clear();
  std::string item;
  if (!script.empty() && script[0] == '@') {
    const std::string path = script.substr(1);
    // Binary mode keeps the CRs, which addStep trims, so a CRLF file gives the same steps as an LF
    // one.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      *reason = "cannot read the script file " + path;
      return false;
    }
    while (std::getline(file, item)) addStep(item, steps);
    return true;
  }
  std::stringstream in(script);
  while (std::getline(in, item, ';')) addStep(item, steps);
  return true;
}
