#pragma once

#include "gtest/gtest.h"
#include "tests/common/TestFolder.h"

// The Japanese name of the sample folder's second file.
extern const char kJapaneseName[];

// A folder with two files ("clip.avi", five bytes, and "動画.wmv", empty) and one subfolder.
class SampleFolderTest : public testing::Test {
 protected:
  void SetUp() override;

  TestFolder folder{"finder"};
};
