// Which printers each enumeration asks for (local ones, connections to
// another server's queues, by name), and media lists of vek.conf written
// with the suite's paper names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/print/papers.h"
#include "platform/print/tests/print_fixture.h"
#include "platform/print/winspool.h"

namespace {

// The fake's queues, those named here reported as another server's (as
// CUPS lists a remote queue), on an ipp:// port of that server.
class RemoteMarking final : public PrnQueueBackend {
 public:
  // Wraps the fake queues and changes only List; every other call is passed to the fake unchanged.
  RemoteMarking(std::shared_ptr<PrnFakeQueues> fake, std::set<std::string> remote)
      : fake_(std::move(fake)), remote_(std::move(remote)) {}
  // A queue named in remote_ becomes a network printer whose port names the remote host, which the
  // enumeration uses as its server.
  std::vector<PrnPrinter> List() override {
    std::vector<PrnPrinter> list = fake_->List();
    for (PrnPrinter& p : list)
      if (remote_.count(p.queue)) {
        p.network = true;
        p.port = "ipp://printhost.example:631/printers/" + p.queue;
      }
    return list;
  }
  std::optional<std::string> DefaultQueue() override { return fake_->DefaultQueue(); }
  DWORD SetPaused(const PrnPrinter& p, bool paused) override { return fake_->SetPaused(p, paused); }
  DWORD Purge(const PrnPrinter& p) override { return fake_->Purge(p); }
  DWORD SetPort(const PrnPrinter& p, const std::string& port) override { return fake_->SetPort(p, port); }
  std::vector<PrnJob> Jobs(const PrnPrinter& p, bool finished_too) override { return fake_->Jobs(p, finished_too); }
  DWORD ControlJob(const PrnPrinter& p, int id, int command) override { return fake_->ControlJob(p, id, command); }
  std::unique_ptr<PrnJobWriter> StartJob(const PrnPrinter& p, const std::string& title,
                                         const std::vector<std::pair<std::string, std::string>>& options,
                                         DWORD* error) override {
    return fake_->StartJob(p, title, options, error);
  }

 private:
  std::shared_ptr<PrnFakeQueues> fake_;
  std::set<std::string> remote_;
};

// One enumerated entry reduced to comparable values: a null server becomes "" and the default bit
// is masked off, so which printer is default does not affect equality.
struct Listed {
  std::string name, server;
  DWORD attributes;
  bool operator==(const Listed&) const = default;
};

// Calls EnumPrintersA twice at level 4, first with no buffer to learn the size needed, then to
// fill it; a failing second call gives an empty list.
std::vector<Listed> Enum(DWORD flags, const char* server = nullptr) {
  DWORD need = 0, count = 0;
  EnumPrintersA(flags, const_cast<char*>(server), 4, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  std::vector<Listed> out;
  if (!EnumPrintersA(flags, const_cast<char*>(server), 4, buf.data(), need, &need, &count)) return out;
  for (DWORD i = 0; i < count; ++i) {
    const auto& r = reinterpret_cast<PRINTER_INFO_4A*>(buf.data())[i];
    out.push_back({r.pPrinterName, r.pServerName ? r.pServerName : "", r.Attributes & ~DWORD{PRINTER_ATTRIBUTE_DEFAULT}});
  }
  return out;
}

}  // namespace

class EnumFlags : public PrintRoot {};

TEST_F(EnumFlags, LocalPrintersAndConnectionsAreListedApartAndOnce) {
  fake_->AddQueue("vektest_a", {"iso_a4_210x297mm"});
  fake_->AddQueue("shared_b", {"iso_a4_210x297mm"});
  // From here on shared_b is reported as a queue of printhost.example and vektest_a as a local
  // one.
  Prn_SetQueueBackend(std::make_shared<RemoteMarking>(fake_, std::set<std::string>{"shared_b"}));
  const DWORD local = PRINTER_ATTRIBUTE_LOCAL, network = PRINTER_ATTRIBUTE_NETWORK;
  // The locals are the fixture's two file printers and vektest_a; shared_b appears only among
  // connections, its server written as "\\\\printhost.example" from the host in its port.
  const std::vector<Listed> locals = {{"VEK PDF", "", local}, {"VEK PS", "", local}, {"vektest_a", "", local}};
  const std::vector<Listed> connections = {{"shared_b", "\\\\printhost.example", network}};
  std::vector<Listed> both = locals;
  both.insert(both.end(), connections.begin(), connections.end());
  EXPECT_EQ(Enum(PRINTER_ENUM_LOCAL), locals);
  EXPECT_EQ(Enum(PRINTER_ENUM_CONNECTIONS), connections);
  EXPECT_EQ(Enum(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS), both);
  // Naming this host, or no server at all, lists the locals only; no flag lists nothing.
  EXPECT_EQ(Enum(PRINTER_ENUM_NAME, "\\\\thishost"), locals);  // the printers this computer holds
  EXPECT_EQ(Enum(PRINTER_ENUM_NAME), locals);
  EXPECT_TRUE(Enum(0).empty());

  // Level 2 names the connection's server too; a local printer has none.
  DWORD need = 0, count = 0;
  // Level 2 gives the server and the port; the same two-call sizing is used.
  EnumPrintersA(PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &need, &count);
  std::vector<BYTE> buf(need);
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_CONNECTIONS, nullptr, 2, buf.data(), need, &need, &count));
  ASSERT_EQ(count, 1u);
  const auto& info = *reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
  ASSERT_NE(info.pServerName, nullptr);
  EXPECT_STREQ(info.pServerName, "\\\\printhost.example");
  EXPECT_STREQ(info.pPortName, "ipp://printhost.example:631/printers/shared_b");
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &need, &count);
  buf.assign(need, 0);
  ASSERT_TRUE(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), need, &need, &count));
  // A local printer's pServerName is null, not an empty string.
  EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2A*>(buf.data())->pServerName, nullptr);
}

// Names are split on blanks, commas and tabs, but names of several words ("B4 JIS", "b4 (jis)",
// "B0 ISO", "Roll 297") match as a whole and without case; PWG names pass as they are, and each
// word left unmatched is reported in order.
TEST(MediaList, PwgAndTheSuitesPaperNamesWithBlanks) {
  struct Case {
    const char* text;
    std::vector<std::string> media, unknown;
  };
  const Case cases[] = {
      {"A4 B4 JIS B5 JIS Letter",
       {"iso_a4_210x297mm", "jis_b4_257x364mm", "jis_b5_182x257mm", "na_letter_8.5x11in"},
       {}},
      {"b4 (jis), B0 ISO,Roll 297\tiso_a3_297x420mm",
       {"jis_b4_257x364mm", "iso_b0_1000x1414mm", "roll_297_297x1000mm", "iso_a3_297x420mm"},
       {}},
      {"A4 JIS B4 Roll", {"iso_a4_210x297mm"}, {"JIS", "B4", "Roll"}},  // halves of names are no papers
      {"custom_x_100x200mm A5", {"custom_x_100x200mm", "iso_a5_148x210mm"}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    // Labels any failure with the text of the case.
    SCOPED_TRACE(c.text);
    std::vector<std::string> unknown;
    EXPECT_EQ(Prn_MediaList(c.text, &unknown), c.media);
    EXPECT_EQ(unknown, c.unknown);
  }
}

class MediaConf : public PrintRoot {};

// Root lists 15 PWG names; Stage lists 10 papers in the suite's names, with "B4 JIS" and "B5 JIS"
// each counted as one.
TEST_F(MediaConf, TheRootsListsGiveEveryPaperTheyName) {
  // The suite root's list (PWG names) and the output stage's test root (the
  // suite's names) give the same papers for what both name.
  WriteConf(
      "[drives]\nC = .\n"
      "[printer Root]\ntype = pdf\nmedia = iso_a0_841x1189mm iso_a1_594x841mm iso_a2_420x594mm iso_a3_297x420mm "
      "iso_a4_210x297mm iso_a5_148x210mm iso_a6_105x148mm jis_b0_1030x1456mm jis_b1_728x1030mm jis_b2_515x728mm "
      "jis_b3_364x515mm jis_b4_257x364mm jis_b5_182x257mm jis_b6_128x182mm na_letter_8.5x11in\n"
      "[printer Stage]\ntype = pdf\nmedia = A0 A1 A2 A3 A4 A5 A6 B4 JIS B5 JIS Letter\ndefault-media = B4 JIS\n");
  auto root = Prn_FindPrinter("Root");
  auto stage = Prn_FindPrinter("Stage");
  ASSERT_TRUE(root && stage);
  EXPECT_EQ(root->papers.size(), 15u);
  std::vector<int> codes;
  for (const auto& paper : stage->papers) codes.push_back(paper.code);
  // Codes follow the list order one per name: A0 gives 0x1000, A2 66, A4 9, B4 JIS 12, Letter 1.
  EXPECT_EQ(codes, (std::vector<int>{0x1000, 0x1001, 66, 8, 9, 11, 70, 12, 13, 1}));
  // default-media is stored as the PWG name its suite name resolves to.
  EXPECT_EQ(stage->defaultMedia, "jis_b4_257x364mm");
  // Every Stage paper is found on Root by its code and carries the same PWG name there.
  for (const auto& paper : stage->papers) {
    auto same = Prn_PrinterPaper(*root, paper.code);
    ASSERT_TRUE(same) << paper.media;
    EXPECT_EQ(same->media, paper.media);
  }
  // DC_PAPERS with no buffer returns the count, the 10 papers Stage lists.
  EXPECT_EQ(DeviceCapabilitiesA("Stage", nullptr, DC_PAPERS, nullptr, nullptr), 10);
}
