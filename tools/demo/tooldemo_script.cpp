/*
 * Turns a semicolon-separated script into steps for a host kind: key=value items become sheet,
 * origin, click, zoom or snapshot steps, and a bare word is the end step, which must come last.
 * Empty items are skipped, and a script with no end word gets an "ok" end appended. The first bad
 * item fails the whole parse with its text in error.
 */
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/demo/tooldemo.h"

namespace {

// Splits at the first colon; both halves must be non-empty and read fully by strtod: "10:2.5"
// gives 10 and 2.5, while "10:", "a:1" and "1:2:3" fail.
bool pair(const std::string& value, double* x, double* y) {
  const size_t colon = value.find(':');
  if (colon == std::string::npos) return false;
  char* end = nullptr;
  const std::string a = value.substr(0, colon), b = value.substr(colon + 1);
  *x = std::strtod(a.c_str(), &end);
  if (a.empty() || *end) return false;
  *y = std::strtod(b.c_str(), &end);
  return !b.empty() && !*end;
}

// The end steps the host has: OK/Cancel or the panel's buttons, and close.
bool endStep(const std::string& word, VekFrameHostKind host, int* command) {
  if (word == "close") *command = 0;
  else if (host == kVekHostOkCancel && word == "ok") *command = 1;
  else if (host == kVekHostOkCancel && word == "cancel") *command = 2;
  else if (host == kVekHostPanel && word == "ok") *command = kVekPanelDirect;
  else if (host == kVekHostPanel && word == "cancel") *command = kVekPanelCancel;
  else if (host == kVekHostPanel && (word == "100" || word == "101" || word == "102")) *command = std::atoi(word.c_str());
  else return false;
  return true;
}

}  // namespace

bool ToolDemo_ParseScript(const char* script, VekFrameHostKind host, std::vector<ToolDemoStep>* steps,
                          std::string* error) {
  steps->clear();
  std::stringstream in(script ? script : "");
  std::string item;
  bool ended = false;
  while (std::getline(in, item, ';')) {
    if (item.empty()) continue;
    // Only empty items may follow the end word: "ok;" passes, "ok;zoom=in" fails.
    if (ended) {
      *error = "a step after the end: " + item;
      return false;
    }
    ToolDemoStep step{};
    const size_t eq = item.find('=');
    const std::string key = item.substr(0, eq), value = eq == std::string::npos ? "" : item.substr(eq + 1);
    bool ok = true;
    if (eq == std::string::npos) {
      step.kind = ToolDemoStep::kEnd;
      ok = endStep(item, host, &step.number);
      ended = true;
    } else if (key == "sheet") {
      step.kind = ToolDemoStep::kSheet;
      step.number = std::atoi(value.c_str());
      // atoi answers 0 for text, so "sheet=x" fails just like "sheet=0".
      ok = step.number >= 1;
    } else if (key == "origin" || key == "click") {
      step.kind = key == "origin" ? ToolDemoStep::kOrigin : ToolDemoStep::kClick;
      ok = pair(value, &step.x, &step.y);
    } else if (key == "zoom") {
      step.kind = ToolDemoStep::kZoom;
      step.text = value;
      ok = value == "in" || value == "out" || value == "all";
    } else if (key == "snapshot") {
      step.kind = ToolDemoStep::kSnapshot;
      step.text = value;
      ok = !value.empty();
    } else {
      ok = false;
    }
    if (!ok) {
      *error = "bad step: " + item;
      return false;
    }
    steps->push_back(step);
  }
  // Without an end word the script ends as if "ok" closed it, which endStep accepts for either
  // host kind.
  if (!ended) {
    ToolDemoStep end{};
    end.kind = ToolDemoStep::kEnd;
    endStep("ok", host, &end.number);
    steps->push_back(end);
  }
  return true;
}
