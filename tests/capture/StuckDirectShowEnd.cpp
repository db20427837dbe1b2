#include <windows.h>

#include <cstdio>

#include "capture/BoundedDirectShowSource.h"
#include "gtest/gtest.h"

namespace {

// As the program does: a DirectShow call given up on may still run inside Wine's GStreamer
// decoder, and unloading the libraries under it crashes the process as it ends. The tests' result
// is then given without unloading them.
class StuckDirectShowEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    if (!BoundedDirectShowSource::GaveUpInThisProcess())
      return;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    const bool passed = tests.Passed();
    const int count = passed ? tests.successful_test_count() : tests.failed_test_count();
    std::printf(
        "%s %d test%s.\n(A DirectShow call given up on still runs: ended without "
        "unloading the libraries.)\n",
        passed ? "[  PASSED  ]" : "[  FAILED  ]", count, count == 1 ? "" : "s");
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), passed ? 0 : 1);
  }
};

testing::Environment* const kStuckDirectShow =
    testing::AddGlobalTestEnvironment(new StuckDirectShowEnvironment);

}  // namespace
