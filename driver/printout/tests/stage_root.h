// A suite root of its own for the stage's tests: the file printer VEK PDF
// writing into C:\print\pdf, machine 101 substituted by it through
// PRNDRV.INI, no CUPS scheduler, a run folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/config.h"
#include "platform/kernel/tests/program_run.h"

extern char** environ;

class StageRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/printout-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    root_ = dir_ + "/r";
    for (const char* sub : {"/run", "/r/sheets", "/r/print/pdf", "/r/print/unsent", "/r/windows"})
      std::filesystem::create_directories(dir_ + sub);
    setenv("VEK_RUNDIR", (dir_ + "/run").c_str(), 1);
    setenv("VEK_ROOT", root_.c_str(), 1);
    setenv("CUPS_SERVER", (dir_ + "/no-cups.sock").c_str(), 1);
    setenv("VEK_MSGBOX", "ok", 1);
    std::ofstream(root_ + "/vek.conf")
        << "[drives]\nC = .\n"
           "[printer VEK PDF]\ntype = pdf\nfolder = C:\\print\\pdf\n"
           "media = A0 A1 A2 A3 A4 A5 A6 B4 JIS B5 JIS Letter\ndefault-media = A4\nmargins = 0\n";
    std::ofstream(root_ + "/sheets/PRNDRV.INI") << "[SUBSTITUTE_PRNDRV]\r\n101=VEK PDF\r\n12001=VEK PDF\r\n";
    Kernel_ConfigReload();
  }
  void TearDown() override {
    unsetenv("VEK_ROOT");
    Kernel_ConfigReload();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  progrun::Outcome Run(const char* program, const std::vector<std::string>& args) {
    return progrun::Run(program, args, dir_, environ);
  }
  // Starts a program by its full path with one standard stream (fd) into
  // `file`; its pid, or 0 when it did not start.
  pid_t Spawn(const std::string& path, const std::vector<std::string>& args, int fd, const std::string& file) {
    std::vector<std::string> text = {path};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
  }
  // A system tool by its full path; its standard output.
  progrun::Outcome Tool(const std::string& path, const std::vector<std::string>& args) {
    const std::string out_file = dir_ + "/tool.txt";
    progrun::Outcome run;
    pid_t pid = Spawn(path, args, 1, out_file);
    if (!pid) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = progrun::ReadFile(out_file);
    return run;
  }
  // A PDF's first page rendered by pdftoppm at `dpi`: how many of its
  // pixels are red and how many dark. False when it cannot be rendered.
  bool PdfInk(const std::string& pdf, int dpi, int* red, int* dark) {
    *red = *dark = 0;
    if (Tool("/usr/bin/pdftoppm", {"-r", std::to_string(dpi), "-singlefile", pdf, dir_ + "/ink"}).code != 0)
      return false;
    // A binary PPM: "P6\n<w> <h>\n255\n" then RGB bytes.
    std::ifstream ppm(dir_ + "/ink.ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    ppm >> magic >> w >> h >> max;
    ppm.get();
    std::string pixels((std::istreambuf_iterator<char>(ppm)), std::istreambuf_iterator<char>());
    if (magic != "P6" || pixels.size() != size_t(w) * h * 3) return false;
    for (size_t i = 0; i + 2 < pixels.size(); i += 3) {
      const unsigned char r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
      *red += r > 160 && g < 96 && b < 96;
      *dark += r < 96 && g < 96 && b < 96;
    }
    return true;
  }
  // Files of a folder below the root.
  std::vector<std::string> Files(const std::string& sub) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/" + sub, ec)) out.push_back(e.path().string());
    return out;
  }
  std::string dir_, root_;
};
