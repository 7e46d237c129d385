// A scratch suite root for document conversion: the machine's metafile
// folder, PRNDRV.INI, a fake print system with the EMF converter printer,
// message boxes recorded, and converter runs scripted by the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/page_caps.h"
#include "platform/print/printers.h"
#include "platform/print/testing/fake_page_caps.h"
#include "platform/print/testing/fake_queues.h"
#include "platform/user/msgbox.h"
#include "spooler/qdml/qdml_conversion.h"
#include "toolframe/tests/scratch_root.h"

namespace qdmltest {

constexpr int kMid = 101;

struct Box {
  std::string text, caption;
  UINT type;
};

inline std::vector<Box>& Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}

struct Run {
  std::string program, argument;
};

inline std::vector<Run>& Runs() {
  static std::vector<Run> runs;
  return runs;
}

// Answers a run of a program whose name ends in the key; converters not
// scripted answer 0 without writing anything.
inline std::function<int(const std::string& program, const std::string& argument)>& Script() {
  static std::function<int(const std::string&, const std::string&)> script;
  return script;
}

class QdmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Boxes().clear();
    Runs().clear();
    Script() = nullptr;
    Ui_SetMsgBoxResponder([](HWND, const char* text, const char* caption, UINT type) {
      Boxes().push_back({text, caption, type});
      return static_cast<int>(IDOK);
    });
    QdmlConv_SetRunHook([](const char* program, const char* argument) {
      Runs().push_back({program, argument});
      return Script() ? Script()(program, argument) : 0;
    });
    fake_ = std::make_shared<PrnFakeQueues>();
    Prn_SetQueueBackend(fake_);
    caps_ = std::make_shared<PrnFakeCapsSource>();
    caps_override_ = std::make_unique<PrnCapsScopedOverride>(caps_);
    std::filesystem::create_directories(root_.dir() + "/sheets");
  }
  void TearDown() override {
    QdmlConv_SetRunHook(nullptr);
    Ui_SetMsgBoxResponder(nullptr);
    caps_override_.reset();
    Prn_SetQueueBackend(nullptr);
  }

  // PRNDRV.INI with "EMF=<printer>" (none when empty).
  void SetEmfPrinter(const std::string& printer) {
    std::ofstream ini(root_.dir() + "/sheets/PRNDRV.INI");
    ini << "[CONVERTER_PRNDRV]\r\nPS=Distiller\r\n";
    if (!printer.empty()) ini << "EMF=" << printer << "\r\n";
  }
  // The EMF converter printer as an A4 queue of the fake, 600 dpi, with
  // margins of 4 mm left and right and 5 mm top and bottom.
  void AddEmfPrinter() {
    SetEmfPrinter("VEK-EMF");
    fake_->AddQueue("VEK-EMF", {"iso_a4_210x297mm", "iso_a3_297x420mm", "iso_a5_148x210mm"});
    PrnPageCaps caps{4960, 7016, 94, 118, 4960 - 2 * 94, 7016 - 2 * 118, 600, 600};
    caps_->AddPrinter("VEK-EMF", caps);
  }

  std::string Native(const std::string& relative) const { return root_.dir() + "/" + relative; }
  std::string MetaDir() const { return Native("tmp/" + std::to_string(kMid) + "/qdmlmeta"); }
  void WriteMeta(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(MetaDir());
    std::ofstream(MetaDir() + "/" + name, std::ios::binary) << text;
  }
  bool MetaHas(const std::string& name) const { return std::filesystem::exists(MetaDir() + "/" + name); }

  tftest::ScratchRoot root_{"vek-qdml-test"};
  std::shared_ptr<PrnFakeQueues> fake_;
  std::shared_ptr<PrnFakeCapsSource> caps_;
  std::unique_ptr<PrnCapsScopedOverride> caps_override_;
};

// Closes a conversion at the end of a scope.
struct ConvCloser {
  void operator()(QdmlConversion* c) const { QdmlConv_Close(c); }
};
using ConvPtr = std::unique_ptr<QdmlConversion, ConvCloser>;

}  // namespace qdmltest
