// How a received job arrives: the image count a drawing sheet's record
// holds after each pasted image, the one message that hands a whole job to
// the dialog (and the save file that brings it back when no dialog takes
// it), and jobs cut exactly at a block's end.
#include "platform/kernel/tests/wait_until.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "spooler/transfer/tests/throw_fixture.h"
#include "spooler/transfer/throw_control.h"
#include "toolframe/nmp/nmp.h"
#include "toolframe/printsheet/sheet_links.h"

namespace {

// One pasted image on a drawing sheet opens its run as number 1 and counts
// 1; every further one counts its number + 1.
TEST_F(ReceptionTest, ImageCountAfterEachPastedImage) {
  struct Case {
    int images, count;
  } cases[] = {{1, 1}, {2, 3}, {3, 4}};
  for (const Case& c : cases) {
    WireJob wire;
    wire.Header(kVekSheetDrawing, 2 + c.images, 1).PrintSheet().File(kThrowDrawing, PastedDrawing(root_.dir(), c.images));
    for (int i = 0; i < c.images; ++i) wire.File(kThrowPasted, std::string(40, static_cast<char>('a' + i)));
    ASSERT_EQ(Receive(wire), VekThrowResult::kJob) << c.images;
    EXPECT_EQ(+job_->First()->print.drawing_flag, c.count) << c.images << " images";
    std::string base = job_->First()->drawing_path;
    base = base.substr(0, base.rfind('.'));
    std::vector<std::string> want;
    for (int i = 1; i <= c.images; ++i) want.push_back(base + ".B" + std::to_string(i));
    EXPECT_EQ(PastedPaths(job_->First()->drawing_path), want) << c.images << " images";
    for (auto& name : SpoolFiles()) std::filesystem::remove(spool_ + "/" + name);
  }
}

// A valid job cut at the end of each of its blocks: only the whole job is
// acknowledged, and a cut one leaves nothing.
TEST_F(ReceptionTest, AJobCutAtEachBlockEndLeavesNothing) {
  WireJob wire;
  wire.Header(kVekSheetDrawing, 3, 2).PrintSheet().File(kThrowDrawing, std::string(4097, 'd')).File(kThrowPenProps, "p");
  wire.Header(kVekSheetDrawing, 2, 2).PrintSheet().File(kThrowDrawing, std::string(2048, 'e'));
  const size_t blocks = wire.bytes.size() / kVekThrowBlockSize;
  for (size_t cut = 0; cut <= blocks; ++cut) {
    WireJob part;
    part.Raw(wire.bytes.data(), cut * kVekThrowBlockSize);
    MemoryStream* stream = nullptr;
    const VekThrowResult result = Receive(part, &stream);
    if (cut == blocks) {
      ASSERT_EQ(result, VekThrowResult::kJob);
      EXPECT_EQ(stream->Replies(), 2u);
      for (auto& name : SpoolFiles()) std::filesystem::remove(spool_ + "/" + name);
      continue;
    }
    EXPECT_EQ(result, cut == 0 ? VekThrowResult::kClosed : VekThrowResult::kDropped) << "cut after block " << cut;
    EXPECT_EQ(stream->Replies(), cut >= 9 ? 1u : 0u) << "cut after block " << cut;  // the first sheet has 9
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{}) << "cut after block " << cut;
    EXPECT_EQ(VekQueue_CountedJobs(), counted_base_);
  }
}

// The job pipe served for a window on this thread.
class JobArrival : public ReceptionTest {
 protected:
  void SetUp() override {
    ReceptionTest::SetUp();
    ThrowControl_SetFlushes(false);
    ThrowControl_SetReporter([](const std::string&) {});
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); };
    window_class.lpszClassName = "VekJobArrivalTest";
    RegisterClassA(&window_class);
    window_ = CreateWindowExA(0, "VekJobArrivalTest", "arrival", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(window_, HWND(0));
  }
  void TearDown() override {
    ThrowControl_Stop();
    ThrowControl_SetReporter(nullptr);
    ThrowControl_SetFlushes(true);
    DestroyWindow(window_);
    ReceptionTest::TearDown();
  }
  static int Send(const std::string& bytes) { return SendToJobPipe(101, bytes); }
  // The WM_USER messages that arrive within ms.
  std::vector<MSG> Posts(int ms) {
    std::vector<MSG> posts;
    for (const testwait::Deadline deadline(ms); !deadline.Passed(); testwait::SleepMs(10)) {
      MSG message;
      while (PeekMessageA(&message, window_, 0x400, 0x400, PM_REMOVE)) posts.push_back(message);
    }
    return posts;
  }
  static std::string TwoSheets() {
    WireJob wire;
    wire.Header(kVekSheetDrawing, 2, 2).PrintSheet().File(kThrowDrawing, std::string(4096, 'a'));
    wire.Header(kVekSheetDrawing, 2, 2, 5, "SECOND").PrintSheet().File(kThrowDrawing, std::string(4097, 'b'));
    return wire.bytes;
  }
  HWND window_ = 0;
};

TEST_F(JobArrival, TwoSheetsTwoRepliesOnePost) {
  ASSERT_EQ(ThrowControlInit(101), 1);
  ASSERT_EQ(ThrowControl_Start(window_), 1);
  EXPECT_EQ(Send(TwoSheets()), 2);
  std::vector<MSG> posts = Posts(300);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].wParam, 0u);
  std::unique_ptr<VekSheetJob> job(reinterpret_cast<VekSheetJob*>(posts[0].lParam));
  ASSERT_EQ(job->Count(), 2u);
  EXPECT_EQ(VekSheet_Next(job->Sheet(0)), job->Sheet(1));
  EXPECT_STREQ(job->Sheet(1)->sheet_name, "SECOND");
  // The dialog takes it into the list.
  ASSERT_EQ(VekQueue_Add(window_, job.release()), 1);
  EXPECT_EQ(VekQueue_Count(), 1);
}

// No window takes the job: it is freed, and its save file, written before
// the last reply, brings it back at the next start.
TEST_F(JobArrival, AJobNoWindowTookComesBackAtTheNextStart) {
  ASSERT_EQ(ThrowControlInit(101), 1);
  ASSERT_EQ(ThrowControl_Start(0), 1);
  EXPECT_EQ(Send(TwoSheets()), 2);
  ThrowControl_Stop();
  EXPECT_EQ(VekQueue_CountedJobs(), counted_base_) << "the place of the freed job is given back";
  VekQueue_Free();
  VekQueue_Configure(101, spool_.c_str(), 0, "PLT");
  ASSERT_EQ(VekSpool_QueueRestore(), 1);
  ASSERT_EQ(VekQueue_Count(), 1);
  ASSERT_EQ(VekQueue_JobSheets(1)->Count(), 2u);
  EXPECT_STREQ(VekQueue_SheetRecord(1, 1)->sheet_name, "SECOND");
  EXPECT_EQ(Stored(VekQueue_SheetRecord(1, 1), ".001"), std::string(4097, 'b'));
}

}  // namespace
