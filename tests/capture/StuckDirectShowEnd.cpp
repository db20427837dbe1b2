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
    // Named again at the end, where a log cut short in the middle still shows them.
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
      const testing::TestSuite& suite = *tests.GetTestSuite(s);
      for (int t = 0; t < suite.total_test_count(); ++t) {
        const testing::TestInfo& info = *suite.GetTestInfo(t);
        if (info.result()->Failed())
          std::printf("[  FAILED  ] %s.%s\n", suite.name(), info.name());
      }
    }
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), passed ? 0 : 1);
  }
};

testing::Environment* const kStuckDirectShow =
    testing::AddGlobalTestEnvironment(new StuckDirectShowEnvironment);

}  // namespace
