// The tests' suite root (made once by `vekroot init`, so fonts, fill
// patterns and paint colours are the generated ones), conversions in this
// process, and the suite's programs run on the root.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "maker/drawdb/drawing.h"
#include "outside/xchgcad/dxf_convert.h"
#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

namespace dxftest {

struct Scratch {
  std::string dir;
  progrun::Outcome init;
  std::vector<std::string> env_text;
  std::vector<char*> env;
};

// One root for the whole binary, removed when it exits; VEK_ROOT and
// VEK_RUNDIR point at it here and in every program run.
inline Scratch& Root() {
  static Scratch* s = [] {
    auto* sc = new Scratch;
    char pattern[] = "/tmp/vek-dxf-XXXXXX";
    sc->dir = mkdtemp(pattern);
    static const std::string folder = sc->dir;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    std::filesystem::create_directories(sc->dir + "/root");
    std::filesystem::create_directories(sc->dir + "/run");
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "VEK_ROOT=", 9) != 0 && std::strncmp(*e, "VEK_RUNDIR=", 11) != 0) sc->env_text.push_back(*e);
    sc->env_text.push_back("VEK_ROOT=" + sc->dir + "/root");
    sc->env_text.push_back("VEK_RUNDIR=" + sc->dir + "/run");
    for (auto& e : sc->env_text) sc->env.push_back(e.data());
    sc->env.push_back(nullptr);
    sc->init = progrun::Run("vekroot", {"init", sc->dir + "/root"}, sc->dir, sc->env.data());
    setenv("VEK_ROOT", (sc->dir + "/root").c_str(), 1);
    setenv("VEK_RUNDIR", (sc->dir + "/run").c_str(), 1);
    Kernel_ConfigReload();
    return sc;
  }();
  return *s;
}

inline std::string Dir() { return Root().dir; }

inline progrun::Outcome Run(const char* name, const std::vector<std::string>& args) {
  return progrun::Run(name, args, Root().dir, Root().env.data());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The element lines of a dump ("kind 2 (line) layer 1 coord 1 attr 1: from 0 0 to 1 0"),
// without their numbers.
inline std::vector<std::string> ElementLines(const std::string& dump) {
  std::vector<std::string> out;
  std::istringstream in(dump);
  std::string line;
  bool on = false;
  while (std::getline(in, line)) {
    if (line.rfind("elements ", 0) == 0) {
      on = true;
      continue;
    }
    if (!on) continue;
    size_t sp = line.find(' ');
    if (sp != std::string::npos && line.find(" kind ") == sp) out.push_back(line.substr(sp + 1));
    else out.push_back(line);
  }
  return out;
}

// Lines of a dump that start with `head` ("pen ", "layer ", "attribute ").
inline std::vector<std::string> LinesStarting(const std::string& dump, const std::string& head) {
  std::vector<std::string> out;
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(head, 0) == 0) out.push_back(line);
  return out;
}

struct Converted {
  int code = -1;
  DrawDbDrawing drawing;
  DxfReport report;
  std::string dump;
  std::vector<std::string> elements;
};

inline Converted Convert(const std::string& bytes, DxfConvertOptions options = {}) {
  Root();
  Converted c;
  c.code = Dxf_Convert(bytes, "test.dxf", options, &c.drawing, &c.report);
  if (c.code == kDxfDone) {
    c.dump = DrawDb_DumpText(c.drawing);
    c.elements = ElementLines(c.dump);
  }
  return c;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

}  // namespace dxftest
