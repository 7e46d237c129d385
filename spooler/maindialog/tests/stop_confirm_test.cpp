// The stop's confirmation box while a print ends under it: on a shown
// spooler it is a modal box, and the end of the print closes it as
// cancelled (nothing is left to stop); other boxes of the dialog stay.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/user/present.h"
#include "spooler/maindialog/main_stop_confirm.h"
#include "spooler/maindialog/tests/dialog_fixture.h"

using spooltest::SpoolDialog;

namespace {

// Message boxes become windows while something presents them.
class ShownBoxes : public UiPresenter {
 public:
  bool Presenting() const override { return true; }
  void Changed(HWND, UiChange) override {}
  void Damaged(HWND, const RECT&, const uint32_t*, int, int) override {}
  void Sync(HWND) override {}
};

// Answers an open box with Cancel once the deadline passes, so that a box
// nobody closes fails the test instead of hanging it.
class BoxDeadline {
 public:
  explicit BoxDeadline(int ms) : thread_([this, ms] {
      std::unique_lock<std::mutex> lock(mu_);
      if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) {
        forced_ = true;
        if (box_) PostMessageA(box_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      }
    }) {}
  ~BoxDeadline() {
    Finish();
    thread_.join();
  }
  void Opened(HWND box) {
    std::lock_guard<std::mutex> lock(mu_);
    box_ = box;
  }
  void Finish() {
    std::lock_guard<std::mutex> lock(mu_);
    done_ = true;
    cv_.notify_all();
  }
  bool forced() const { return forced_; }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  HWND box_ = 0;
  std::atomic<bool> forced_{false};
  std::thread thread_;
};

class StopConfirm : public SpoolDialog {
 protected:
  void SetUp() override {
    SpoolDialog::SetUp();
    Ui_SetMsgBoxResponder(nullptr);
    unsetenv("VEK_MSGBOX");
    Ui_SetPresenter(&presenter_);
    VekSpool_Ctx().stop_asked = false;
  }
  void TearDown() override {
    Ui_SetDialogHook(nullptr, nullptr);
    Ui_SetPresenter(nullptr);
    unsetenv("SPOOLTEST_SLEEP_MS");
    SpoolDialog::TearDown();
  }
  ShownBoxes presenter_;
};

TEST_F(StopConfirm, ThePrintsEndClosesTheOpenStopQuestion) {
  SetMode(2);
  PostJob("ENDS");
  Ui_Pump();
  // The driver's stand-in prints for a moment, then ends by itself.
  setenv("SPOOLTEST_SLEEP_MS", "300", 1);
  SendMessageA(dialog_, WM_COMMAND, kSpoolStart, 0);
  ASSERT_TRUE(VekSpool_Ctx().dispatched);
  BoxDeadline deadline(30000);
  static BoxDeadline* current = nullptr;
  static bool asked = false;
  current = &deadline;
  asked = false;
  spooltest::DriveDialog("印刷 確認", [](HWND box) {
    asked = true;
    current->Opened(box);
  });
  // The operator presses 印刷中止 and leaves the question open.
  SendMessageA(dialog_, WM_COMMAND, kSpoolStop, 0);
  deadline.Finish();
  EXPECT_TRUE(asked) << "the stop asked first";
  EXPECT_FALSE(deadline.forced()) << "the question stayed open after the print had ended";
  WaitIdle();
  EXPECT_FALSE(VekSpool_Ctx().stop_asked) << "a question closed by the end stops nothing";
  EXPECT_EQ(VekQueue_Count(), 1) << "the printed head waits for 印刷終了 (mode 2)";
}

TEST_F(StopConfirm, OnlyTheStopQuestionIsClosed) {
  static bool closed = true;
  closed = true;
  spooltest::DriveDialog("印刷 確認", [](HWND box) {
    closed = VekSpool_CloseStopConfirm(GetWindow(box, GW_OWNER));
    Ui_ClickItem(box, IDOK);
  });
  EXPECT_EQ(VekMsg_PrintConfirm(dialog_, "選択シートを削除します"), IDOK);
  EXPECT_FALSE(closed);
}

}  // namespace
