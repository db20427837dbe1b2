/*
 * Checks the full path that BuildOutputPath makes for an image from the run type, the naming
 * settings and the movie's name and size. A table covers the combinations, each row being copied
 * into an OutputNameInput and its result compared as a whole string. Movie files of exact sizes
 * are really created in a test folder, since the size in the name comes from the file on disk. Two
 * further tests cover awkward movie folder names and very large digit counts.
 */
#include "sheet/OutputNaming.h"

#include <string>

#include "base/TextBuffer.h"
#include "gtest/gtest.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"

namespace {

// Code page 932 characters whose second byte is a backslash (0x5C).
#define HYOU "表"
#define SO "ソ"
#define NOU "能"
// These two characters have the second bytes 0x74 and 0x67 in code page 932, so they hold no
// backslash byte themselves and serve as ordinary neighbours of the others.
#define FUTO "フト"

// Has to differ from 0, which creates an empty file.
constexpr int64_t kNoMovieFile = -1;

// The rows are filled by position. The last three fields have defaults so that most rows can stop
// at the expected path; a row that sets the format must also write out the folder and the image
// name before it.
struct NamingCase {
  const char* label;
  // When false, the path is made of output folder, image name and format alone, and the four
  // settings after it have no effect.
  bool folderRun;
  // In a folder run, any value but 0 names the image by serial number; 0 names it by the movie's
  // title.
  uint16_t dirFlag;
  // Only bit 0 counts, and only when naming by title: 2 adds nothing, 3 adds the extension and
  // size. With a serial number it is ignored.
  uint16_t dirExFlag;
  // The least number of digits, not a limit: 3 turns 7 into 007, while 2 leaves 123 whole. A minus
  // sign takes one of the places, so -3 becomes -03.
  uint16_t dirCol;
  int32_t serialNumber;
  const char* movieName;
  int64_t movieSize;  // bytes of the movie file made for the row, or kNoMovieFile
  const char* expected;
  const char* outputFolder = "D:\\out";
  const char* imageName = "image";
  ImageFormat format = ImageFormat::kJpeg;
};

// Sizes are divided down to whole units, in KB below 1048576 bytes and in MB from there on:
// 1048575 gives 1023KB, 1572864 gives 1MB and 734003200 gives 700MB. A separator is added after
// the output folder even if it already ends in one, which explains the doubled backslashes in some
// expected paths.
const NamingCase kNamingCases[] = {
    {"file run", false, 0, 0, 0, 0, "", kNoMovieFile, "D:\\out\\image.jpg"},
    {"file run, BMP", false, 0, 0, 0, 0, "", kNoMovieFile, "D:\\out\\image.bmp", "D:\\out", "image",
     ImageFormat::kBmp},
    {"file run, PNG", false, 0, 0, 0, 0, "", kNoMovieFile, "D:\\out\\image.png", "D:\\out", "image",
     ImageFormat::kPng},
    {"file run ignores the folder settings", false, 1, 1, 3, 7, "clip.avi", kNoMovieFile,
     "D:\\out\\image.jpg"},
    {"serial padded to three digits", true, 1, 0, 3, 7, "", kNoMovieFile, "D:\\out\\image007.jpg"},
    {"serial longer than the digits is never cut", true, 1, 0, 2, 123, "", kNoMovieFile,
     "D:\\out\\image123.jpg"},
    {"serial without padding", true, 1, 0, 0, 5, "", kNoMovieFile, "D:\\out\\image5.jpg"},
    {"serial, BMP", true, 1, 0, 4, 42, "", kNoMovieFile, "D:\\out\\image0042.bmp", "D:\\out",
     "image", ImageFormat::kBmp},
    {"any non-zero Dir_Flag names by serial", true, 0xFFFF, 1, 0, 9, "clip.avi", kNoMovieFile,
     "D:\\out\\image9.jpg"},
    {"empty image name gives the number alone", true, 1, 0, 0, 5, "", kNoMovieFile,
     "D:\\out\\5.jpg", "D:\\out", ""},
    {"negative serial as printf pads it", true, 1, 0, 3, -3, "", kNoMovieFile,
     "D:\\out\\image-03.jpg"},
    {"movie name", true, 0, 0, 0, 0, "clip.avi", 1000, "D:\\out\\clip.jpg"},
    {"movie name, BMP", true, 0, 0, 0, 0, "clip.avi", 1000, "D:\\out\\clip.bmp", "D:\\out", "image",
     ImageFormat::kBmp},
    {"ext and size: one byte below a MiB", true, 0, 1, 0, 0, "clip.avi", 1048575,
     "D:\\out\\clip[avi][1023KB].jpg"},
    {"ext and size: 1.5 MiB rounds down", true, 0, 1, 0, 0, "clip.avi", 1572864,
     "D:\\out\\clip[avi][1MB].jpg"},
    {"ext and size: exactly one MiB", true, 0, 1, 0, 0, "clip.avi", 1048576,
     "D:\\out\\clip[avi][1MB].jpg"},
    {"ext and size: 500 bytes", true, 0, 1, 0, 0, "clip.avi", 500, "D:\\out\\clip[avi][0KB].jpg"},
    {"ext and size: empty file", true, 0, 1, 0, 0, "clip.avi", 0, "D:\\out\\clip[avi][0KB].jpg"},
    {"ext and size: 1023 bytes", true, 0, 1, 0, 0, "clip.avi", 1023, "D:\\out\\clip[avi][0KB].jpg"},
    {"ext and size: 1024 bytes", true, 0, 1, 0, 0, "clip.avi", 1024, "D:\\out\\clip[avi][1KB].jpg"},
    {"ext and size: title stops at the last period", true, 0, 1, 0, 0, "a.b.mpg", 734003200,
     "D:\\out\\a.b[mpg][700MB].jpg"},
    {"ext and size: above 4 GiB keeps the high part", true, 0, 1, 0, 0, "big.avi", 5ll << 30,
     "D:\\out\\big[avi][5120MB].jpg"},
    {"ext and size: a missing movie counts 0 bytes", true, 0, 1, 0, 0, "gone.wmv", kNoMovieFile,
     "D:\\out\\gone[wmv][0KB].jpg"},
    {"ext and size: extension case kept", true, 0, 1, 0, 0, "CLIP.AVI", 2048,
     "D:\\out\\CLIP[AVI][2KB].jpg"},
    {"Dir_ExFlag without bit 0 adds nothing", true, 0, 2, 0, 0, "clip.avi", 2048,
     "D:\\out\\clip.jpg"},
    {"Dir_ExFlag with bit 0 among others", true, 0, 3, 0, 0, "clip.avi", 2048,
     "D:\\out\\clip[avi][2KB].jpg"},
    {"drive without its backslash", false, 0, 0, 0, 0, "", kNoMovieFile, "D:\\image.jpg", "D:"},
    {"drive root keeps a doubled separator", false, 0, 0, 0, 0, "", kNoMovieFile, "D:\\\\image.jpg",
     "D:\\"},
    {"folder ending in a backslash", false, 0, 0, 0, 0, "", kNoMovieFile, "D:\\out\\\\image.jpg",
     "D:\\out\\"},
    {"output folder ending in a 0x5C trail byte", false, 0, 0, 0, 0, "", kNoMovieFile,
     "D:\\" HYOU "\\image.jpg", "D:\\" HYOU},
    {"image name with 0x5C trail bytes", false, 0, 0, 0, 0, "", kNoMovieFile,
     "D:\\out\\" SO FUTO NOU ".jpg", "D:\\out", SO FUTO NOU},
    {"movie named with a 0x5C trail byte", true, 0, 1, 0, 0, HYOU ".avi", 500,
     "D:\\out\\" HYOU "[avi][0KB].jpg"},
    {"movie title ending in a 0x5C trail byte before the period", true, 0, 0, 0, 0,
     "a" SO ".b" NOU ".mpg", 10, "D:\\out\\a" SO ".b" NOU ".jpg"},
    {"serial after a name ending in a 0x5C trail byte", true, 1, 0, 2, 1, "", kNoMovieFile,
     "D:\\out\\" NOU "01.jpg", "D:\\out", NOU},
};

TEST(BuildOutputPath, NamingTable) {
  // One folder serves all rows, and files made by earlier rows stay in it. A row that needs its
  // movie to be missing must therefore use a name no other row creates, as gone.wmv does.
  TestFolder movies("naming_movies");
  for (const NamingCase& row : kNamingCases) {
    SCOPED_TRACE(row.label);
    if (row.movieSize != kNoMovieFile) {
      // Ends the test at once, since without the file the expected size could not be met and the
      // mismatch would point at the naming.
      ASSERT_TRUE(
          MakeFileOfSize(movies.PathOf(row.movieName), static_cast<uint64_t>(row.movieSize)));
    }
    OutputNameInput input;
    input.outputFolder.Assign(row.outputFolder);
    input.imageName.Assign(row.imageName);
    input.format = row.format;
    input.folderRun = row.folderRun;
    input.dirFlag = row.dirFlag;
    input.dirExFlag = row.dirExFlag;
    input.dirCol = row.dirCol;
    input.serialNumber = row.serialNumber;
    input.movieFolder.Assign(movies.path.c_str());
    input.movieName.Assign(row.movieName);
    TextBuffer path;
    // Filled beforehand to show that the result replaces the buffer's old content and is not
    // appended to it.
    path.Assign("left over");
    BuildOutputPath(input, path);
    EXPECT_EQ(row.expected, std::string(path.Chars()));
  }
}

// The movie's folder is joined with a backslash and only the file name part gives the title,
// also when the folder's name ends in a 0x5C trail byte or holds a period.
TEST(BuildOutputPath, MovieFolderNamesDoNotLeakIntoTheName) {
  TestFolder movies("naming_folders");
  // The first name has its 0x5C byte inside, the last one at the very end, right before the
  // joining backslash.
  const std::string folders[] = {SO FUTO, "my.movies", "x" HYOU};
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    ASSERT_TRUE(movies.MakeFolder(folder));
    // 3 << 20 is 3 MiB. A movie that cannot be found counts as 0 bytes, so reading 3MB in the name
    // also proves that folder and file name were joined into the right path.
    ASSERT_TRUE(MakeFileOfSize(movies.PathOf(folder + "\\clip.mpg"), 3 << 20));
    const std::string movieFolder = movies.PathOf(folder);
    OutputNameInput input;
    input.outputFolder.Assign("D:\\out");
    input.folderRun = true;
    input.dirExFlag = 1;
    input.movieFolder.Assign(movieFolder.c_str());
    input.movieName.Assign("clip.mpg");
    TextBuffer path;
    BuildOutputPath(input, path);
    EXPECT_EQ("D:\\out\\clip[mpg][3MB].jpg", std::string(path.Chars()));
  }
}

// The digit count comes from a settings file and may be anything up to 65535: the number is
// padded in full, never cut and never written past a buffer.
TEST(BuildOutputPath, HugeDigitCountsPadInFull) {
  // 65535 is the most that the 16-bit dirCol can hold. With it the path is 12 + 65535 + 4 = 65551
  // characters long, so the buffer has to grow far beyond an ordinary path length.
  const uint16_t counts[] = {100, 255, 300, 2047, 2048, 65535};
  for (uint16_t count : counts) {
    SCOPED_TRACE(count);
    OutputNameInput input;
    input.outputFolder.Assign("D:\\out");
    input.imageName.Assign("image");
    input.folderRun = true;
    input.dirFlag = 1;
    input.dirCol = count;
    input.serialNumber = 1234567;
    TextBuffer path;
    BuildOutputPath(input, path);
    // The serial number has 7 digits, so a count of 100 needs 93 zeros. Counts in the list must
    // not be below 7, or the subtraction would go negative and ask for an enormous string.
    const std::string expected =
        "D:\\out\\image" + std::string(count - 7, '0') + "1234567" + ".jpg";
    EXPECT_EQ(expected, std::string(path.Chars()));
  }
}

}  // namespace
