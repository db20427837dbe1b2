#include "app/QueueOrderedOutput.h"

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Writes down what reaches the run's notifier, in order.
class RecordingNotifier : public Notifier {
 public:
  int Warn(const char* text, const char* subject) const override {
    lines.push_back(std::string("error ") + (subject ? subject : "-") + ": " + text);
    return IDOK;
  }
  void Print(const char* line) const override { lines.push_back(std::string("output ") + line); }

  mutable std::vector<std::string> lines;
};

// What the movie of queue entry `entry` says: a saved path, or a warning naming the movie.
void Tell(const Notifier& notifier, int entry) {
  const std::string movie = "m" + std::to_string(entry) + ".avi";
  if (entry % 3 == 1) {
    notifier.Warn("ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです", movie.c_str());
  } else {
    notifier.Warn("注意", nullptr);
    notifier.Print(("s" + std::to_string(entry) + ".bmp").c_str());
  }
}

std::vector<std::string> Told(const std::vector<int>& entries) {
  RecordingNotifier straight;
  for (int entry : entries)
    Tell(straight, entry);
  return straight.lines;
}

// Whatever order the movies end in, what they said comes in the queue's order, each movie's
// lines as it told them, and as soon as every movie before it is done.
TEST(QueueOrderedOutputTest, MessagesComeInQueueOrderWhateverOrderTheMoviesEndIn) {
  struct Case {
    const char* label;
    std::vector<int> doneOrder;
    // Skipped movies say nothing and are done as they are taken.
    std::vector<int> skipped;
  };
  const Case cases[] = {
      {"in order", {0, 1, 2, 3, 4}, {}},
      {"backwards", {4, 3, 2, 1, 0}, {}},
      {"the first movie last", {1, 2, 3, 4, 0}, {}},
      {"interleaved", {1, 0, 3, 2, 4}, {}},
      {"with skipped movies", {3, 0, 4}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingNotifier run;
    QueueOrderedOutput output(run);
    output.Reset();
    std::vector<int> told;
    for (int entry = 0; entry < 5; ++entry) {
      bool skipped = false;
      for (int s : c.skipped)
        skipped = skipped || s == entry;
      if (skipped) {
        output.Done(entry);
        continue;
      }
      Tell(output.Hold(entry), entry);
      told.push_back(entry);
    }
    EXPECT_TRUE(run.lines.empty()) << "nothing goes on before its movie is done";
    std::vector<int> released;
    for (size_t step = 0; step < c.doneOrder.size(); ++step) {
      const int entry = c.doneOrder[step];
      output.Done(entry);
      // Released so far: every told entry all of whose predecessors are done.
      released.clear();
      for (int candidate : told) {
        bool before = true;
        for (int earlier = 0; earlier <= candidate; ++earlier) {
          bool done = false;
          for (size_t d = 0; d <= step; ++d)
            done = done || c.doneOrder[d] == earlier;
          for (int s : c.skipped)
            done = done || s == earlier;
          before = before && done;
        }
        if (before)
          released.push_back(candidate);
      }
      EXPECT_EQ(Told(released), run.lines) << "after entry " << entry;
    }
    EXPECT_EQ(Told(told), run.lines);
  }
}

// A run stopped halfway lets out what is held, in queue order, done or not; a new run starts
// from its first entry again.
TEST(QueueOrderedOutputTest, ReleaseAllLetsOutWhatIsHeldAndResetStartsAgain) {
  RecordingNotifier run;
  QueueOrderedOutput output(run);
  output.Reset();
  Tell(output.Hold(2), 2);
  Tell(output.Hold(0), 0);
  Tell(output.Hold(1), 1);
  output.Done(2);
  EXPECT_TRUE(run.lines.empty());
  output.ReleaseAll();
  EXPECT_EQ(Told({0, 1, 2}), run.lines);

  run.lines.clear();
  output.Reset();
  Tell(output.Hold(0), 0);
  output.Done(0);
  EXPECT_EQ(Told({0}), run.lines);
}

}  // namespace
