#include "app/RunEventRelay.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/PreviewCommands.h"
#include "app/RunCommands.h"
#include "app/RunEvents.h"
#include "capture/StopRequest.h"
#include "gtest/gtest.h"
#include "tests/common/WindowDriving.h"

namespace {

// A run control that only writes down what reaches it, and on which thread: the real one acts
// on every event, and cannot be watched after it is gone.
class RecordingEvents : public RunEvents, public RunCommands {
 public:
  void RequestStop(StopRequest request) override {
    See("stop " + std::to_string(static_cast<int>(request)));
  }
  void OnPreviewDestroyed() override { See("preview gone"); }
  void OnSheetReady(int width, int height) override {
    See("sheet " + std::to_string(width) + "x" + std::to_string(height));
  }
  void OnRowStarted(int top) override { See("row " + std::to_string(top)); }
  void OnCellLanded() override { See("cell"); }
  bool OnOverwriteAsked() override {
    See("overwrite?");
    return answer;
  }
  void OnJobFinished(bool saved) override { See(saved ? "saved" : "not saved"); }
  void OnSideJobFinished(int slot, bool saved) override {
    See("side " + std::to_string(slot) + (saved ? " saved" : " not saved"));
  }

  bool answer = false;
  std::vector<std::string> events;
  std::vector<DWORD> threads;

 private:
  void See(const std::string& event) {
    events.push_back(event);
    threads.push_back(GetCurrentThreadId());
  }
};

// One row of a sheet as a worker tells it, `cells` cells, the row starting at `top`.
void TellRow(WorkerObserver& observer, int top, int cells) {
  observer.RowStarted(top);
  for (int cell = 0; cell < cells; ++cell)
    observer.CellLanded();
}

// The relay's messages still in this thread's queue.
bool RelayMessageWaiting() {
  MSG message;
  return PeekMessageA(&message, nullptr, WM_JOB_FINISHED, WM_ASK_OVERWRITE, PM_NOREMOVE) != 0;
}

class RunEventRelayTest : public testing::Test {
 protected:
  void SetUp() override {
    relay.reset(new RunEventRelay(events, events, stopRequest));
    ASSERT_TRUE(relay->Create());
  }
  void TearDown() override {
    relay.reset();
    PumpMessages();
  }

  RecordingEvents events;
  std::atomic<StopRequest> stopRequest{StopRequest::kNone};
  std::unique_ptr<RunEventRelay> relay;
};

TEST_F(RunEventRelayTest, IsAMessageOnlyWindowOfItsOwnClass) {
  char className[64] = "";
  GetClassNameA(relay->Hwnd(), className, sizeof(className));
  EXPECT_STREQ(kRunRelayClassName, className);
  // Among the message-only windows, not under the desktop with the ones a user or a tool sees.
  EXPECT_EQ(relay->Hwnd(), FindWindowExA(HWND_MESSAGE, nullptr, kRunRelayClassName, nullptr));
  EXPECT_NE(GetDesktopWindow(), GetAncestor(relay->Hwnd(), GA_PARENT));
  // A second relay shares the class.
  RecordingEvents otherEvents;
  RunEventRelay other(otherEvents, otherEvents, stopRequest);
  EXPECT_TRUE(other.Create());
}

// Everything a worker says on its thread is handled on this one, only as its messages are, in
// the order said and each once: a whole sheet of rows and cells, long enough that a reordering
// or a lost or doubled message would show.
TEST_F(RunEventRelayTest, EventsFromAnotherThreadArriveOnThisThreadInOrderEachOnce) {
  constexpr int kRows = 40;
  constexpr int kColumns = 8;
  constexpr int kRowHeight = 30;
  std::thread worker([&] {
    relay->SheetReady(240, kRows * kRowHeight);
    for (int row = 0; row < kRows; ++row)
      TellRow(*relay, row * kRowHeight, kColumns);
    relay->Finished(true);
  });
  worker.join();
  // Side jobs tell only their end, tagged with their slot.
  std::thread sides([&] {
    relay->SideJobFinished(2, true);
    relay->SideJobFinished(0, false);
  });
  sides.join();
  EXPECT_TRUE(events.events.empty()) << "handled on the worker's thread";

  PumpMessages();
  std::vector<std::string> expected = {"sheet 240x1200"};
  for (int row = 0; row < kRows; ++row) {
    expected.push_back("row " + std::to_string(row * kRowHeight));
    expected.insert(expected.end(), kColumns, "cell");
  }
  expected.push_back("saved");
  expected.push_back("side 2 saved");
  expected.push_back("side 0 not saved");
  EXPECT_EQ(expected, events.events);
  EXPECT_EQ(std::vector<DWORD>(expected.size(), GetCurrentThreadId()), events.threads);
}

// The worker waits for the answer, which is given on this thread.
TEST_F(RunEventRelayTest, TheOverwriteQuestionIsAnsweredOnThisThread) {
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "allowed" : "refused");
    events.events.clear();
    events.threads.clear();
    events.answer = answer;
    std::atomic<bool> done{false};
    bool allowed = !answer;
    std::thread worker([&] {
      allowed = relay->AllowOverwrite("C:\\sheet.bmp");
      relay->Finished(false);
      done = true;
    });
    while (!done) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      PumpMessages();
    }
    worker.join();
    PumpMessages();
    EXPECT_EQ(answer, allowed);
    EXPECT_EQ((std::vector<std::string>{"overwrite?", "not saved"}), events.events);
    EXPECT_EQ(std::vector<DWORD>(2, GetCurrentThreadId()), events.threads);
  }
}

// What waits in the queue when the relay goes, or is posted after it went, reaches no handler,
// and a worker's last word does not wait for a window that is gone.
TEST_F(RunEventRelayTest, NothingReachesRunControlOnceTheRelayIsGone) {
  struct Row {
    const char* label;
    // The relay object goes too, not only its window.
    bool deleted;
  };
  for (const Row& row : {Row{"window destroyed", false}, Row{"relay deleted", true}}) {
    SCOPED_TRACE(row.label);
    events.events.clear();
    ASSERT_TRUE(relay->Create());
    std::thread before([&] {
      relay->SheetReady(100, 50);
      TellRow(*relay, 0, 3);
    });
    before.join();
    ASSERT_TRUE(RelayMessageWaiting());
    if (row.deleted) {
      relay.reset();
    } else {
      ASSERT_TRUE(relay->Destroy());
      std::thread after([&] {
        TellRow(*relay, 50, 2);
        relay->Finished(true);
        EXPECT_FALSE(relay->AllowOverwrite("C:\\sheet.bmp"));
      });
      after.join();
    }
    PumpMessages();
    EXPECT_TRUE(events.events.empty());
    EXPECT_FALSE(RelayMessageWaiting());
    if (!relay)
      relay.reset(new RunEventRelay(events, events, stopRequest));
  }
}

// The preview's commands, sent to the relay's window, reach run control at once on this thread;
// sent after the relay is gone, as a preview outliving its run might, they reach nothing.
TEST_F(RunEventRelayTest, ThePreviewsCommandsReachRunControlWhileTheRelayLasts) {
  const HWND window = relay->Hwnd();
  SendMessageA(window, WM_RUN_STOP, static_cast<WPARAM>(StopRequest::kCurrentMovie), 0);
  SendMessageA(window, WM_RUN_STOP, static_cast<WPARAM>(StopRequest::kAll), 0);
  SendMessageA(window, WM_PREVIEW_GONE, 0, 0);
  const std::vector<std::string> expected = {"stop 1", "stop 2", "preview gone"};
  EXPECT_EQ(expected, events.events);
  for (DWORD thread : events.threads)
    EXPECT_EQ(GetCurrentThreadId(), thread);
  relay.reset();
  events.events.clear();
  SendMessageA(window, WM_RUN_STOP, static_cast<WPARAM>(StopRequest::kAll), 0);
  SendMessageA(window, WM_PREVIEW_GONE, 0, 0);
  EXPECT_TRUE(events.events.empty());
  relay.reset(new RunEventRelay(events, events, stopRequest));
}

// A worker that goes on telling while the window goes: what was handled before stays, nothing
// after the window started to go is handled.
TEST_F(RunEventRelayTest, NothingReachesRunControlWhileTheRelayGoes) {
  constexpr size_t kHandledBefore = 50;
  constexpr int kToldAfter = 100;
  std::atomic<bool> stop{false};
  std::atomic<int> told{0};
  std::thread worker([&] {
    while (!stop) {
      relay->CellLanded();
      ++told;
    }
  });
  // One at a time: the worker tells faster than a whole queue could be emptied.
  MSG message;
  while (events.events.size() < kHandledBefore) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  }
  ASSERT_TRUE(relay->Destroy());
  const size_t handled = events.events.size();
  const int toldAtDestroy = told;
  while (told < toldAtDestroy + kToldAfter)
    Sleep(1);
  stop = true;
  worker.join();
  PumpMessages();
  EXPECT_EQ(handled, events.events.size());
  EXPECT_FALSE(RelayMessageWaiting());
}

// Events of a worker that was let go are dropped; the relay takes a new worker's afterwards.
TEST_F(RunEventRelayTest, DiscardDropsWhatWaitsAndNothingElse) {
  std::thread old([&] {
    TellRow(*relay, 0, 2);
    relay->Finished(false);
  });
  old.join();
  relay->Discard();
  EXPECT_FALSE(RelayMessageWaiting());
  // Another window's message of the same number stays.
  PostThreadMessageA(GetCurrentThreadId(), WM_JOB_FINISHED, 0, 0);
  std::thread next([&] {
    relay->SheetReady(10, 20);
    relay->Finished(true);
  });
  next.join();
  relay->Discard();
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_JOB_FINISHED, WM_JOB_FINISHED, PM_REMOVE));
  EXPECT_EQ(nullptr, message.hwnd);
  std::thread last([&] {
    relay->SheetReady(10, 20);
    relay->Finished(true);
  });
  last.join();
  PumpMessages();
  EXPECT_EQ((std::vector<std::string>{"sheet 10x20", "saved"}), events.events);
}

}  // namespace
