/*
 * Checks that GetModuleFolder replaces a buffer's text with the program's folder, without a
 * trailing separator, and leaves it room for at least 511 bytes.
 */
#include "base/ModuleFolder.h"

#include <string>

#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "tests/common/TestFiles.h"

namespace {

TEST(ModuleFolderTest, GetModuleFolderGivesTheProgramFolderWithoutSeparator) {
  const std::string expected = TestProgramFolder();
  struct Case {
    const char* label;
    int capacity;
    const char* before;
  };
  const Case cases[] = {
      {"small buffer with text", 63, "old text"},
      {"large buffer", 1023, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TextBuffer folder(c.capacity);
    folder.Assign(c.before);
    EXPECT_EQ(1, GetModuleFolder(folder));
    EXPECT_EQ(expected, folder.Chars());
    // The first case starts at 63, so it passes only if the call grows the buffer.
    EXPECT_GE(folder.Capacity(), 511);
    // What callers do with it.
    folder.Append("\\Pindarel.ini");
    EXPECT_EQ(expected + "\\Pindarel.ini", folder.Chars());
  }
}

}  // namespace
