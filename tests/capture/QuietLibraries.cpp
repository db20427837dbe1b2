#include "capture/LibavSource.h"
#include "gtest/gtest.h"

namespace {

// The libraries are as quiet here as in the program, which silences them at start-up.
class QuietLibrariesEnvironment : public testing::Environment {
 public:
  void SetUp() override { LibavSource::QuietLibraries(); }
};

testing::Environment* const kQuietLibraries =
    testing::AddGlobalTestEnvironment(new QuietLibrariesEnvironment);

}  // namespace
