#include "FileTestSupport.h"

#include <windows.h>

const char kJapaneseName[] = "動画.wmv";

void SampleFolderTest::SetUp() {
  ASSERT_TRUE(folder.WriteFile("clip.avi", "12345"));
  ASSERT_TRUE(folder.WriteFile(kJapaneseName, ""));
  ASSERT_TRUE(CreateDirectoryA(folder.PathOf("sub").c_str(), nullptr));
}
