/*
 * Checks how the main dialog's controls, an AppSettingsBlock and the "[set]" section of a settings
 * file are carried into one another by LoadSettings and SaveSettings, mostly down to the exact
 * bytes. The fixture gives each test its own dialog, block and folder, so a test prepares a state
 * or writes a file, loads or saves, then compares controls, fields and file text. Many tests load
 * and then save again, because a value may be changed while it is read but must then be written in
 * one settled form. Where the values must demonstrably come from the file, a second dialog and
 * block play the next start of the program. Texts are UTF-8 in the dialog and code page 932 in the
 * file, with a UTF-8 line added beside a key whose text does not fit.
 */
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/SettingsFile.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "tests/app/SettingsTestSupport.h"
#include "tests/common/MessageBoxAnswerer.h"
#include "tests/common/TestFiles.h"

namespace {

// "C:\動画\a b=c;d.avi": blanks, "=" and ";" inside; as the dialog holds it (UTF-8) and as
// the file holds it (code page 932, as earlier versions wrote it).
const char kMoviePath[] = "C:\\動画\\a b=c;d.avi";
// A hex escape swallows every hex digit that follows it, so this literal depends on the backslash
// right after \xE6. With the folder name "a" directly there, the compiler would read that letter
// as part of the escape.
const char kMoviePath932[] = "C:\\\x93\xAE\x89\xE6\\a b=c;d.avi";

// The position is left out because a centred dialog's coordinates depend on the screen; tests put
// "[set]", winx and winy in front. These 25 keys and those three lines make the 28 lines that
// LineCount is compared with.
const char kDefaultFileAfterPosition[] =
    "PrevWndW=500\r\n"
    "PrevWndH=300\r\n"
    "Option=8\r\n"
    "ConvFlag=0\r\n"
    "InFile=\r\n"
    "OutDir=\r\n"
    "OutFile=image\r\n"
    "ImgType=1\r\n"
    "JPEGQuality=85\r\n"
    "Progress=0\r\n"
    "Width=30\r\n"
    "Height=30\r\n"
    "Col=5\r\n"
    "Row=2\r\n"
    "Aspect=1\r\n"
    "SizeType=1\r\n"
    "Effect=0\r\n"
    "TimeEnable=0\r\n"
    "TimeStart=0\r\n"
    "TimeEnd=0\r\n"
    "Dir_ExtName=avi;wmv;asf;mpg;mpeg\r\n"
    "Dir_Flag=0\r\n"
    "Dir_ExFlag=0\r\n"
    "Dir_StartNo=0\r\n"
    "Dir_Col=0\r\n";

// Screen coordinates, which are also what winx and winy hold for a dialog that is not minimised.
// Should the call fail, the zeroed rectangle gives 0,0.
POINT TopLeft(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top};
}

// Works out the expected place from the current work area and the window's own size, so the tests
// hold on any screen resolution and taskbar layout. Only the size of the window counts, not where
// it stands, so it can be called before or after a load has moved the dialog.
POINT CentredOnWorkArea(HWND window) {
  RECT workArea = {};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
  RECT rect = {};
  GetWindowRect(window, &rect);
  const SIZE size = {rect.right - rect.left, rect.bottom - rect.top};
  return CenteredPosition(workArea, size, workArea);
}

// "key=value" as the file holds it (without CR LF), or "<no key>".
std::string LineOf(const std::string& file, const std::string& key) {
  // The CR LF in front ties the match to the start of a line: "Col" finds "Col=5" and not the end
  // of "Dir_Col=0". A key on the very first line would not be found, but that line holds the
  // section name.
  const std::string start = "\r\n" + key + "=";
  const size_t at = file.find(start);
  if (at == std::string::npos)
    return "<no key>";
  // The search starts past the CR LF that was just matched, or it would find that one again. In
  // "[set]\r\nRow=9\r\n" the match is at 5 and the next line end at 12, so 12 - 5 - 2 = 5
  // characters from 7 on give "Row=9".
  const size_t end = file.find("\r\n", at + 2);
  return file.substr(at + 2, end - at - 2);
}

// Counts CR LF pairs, so a last line without its line end is not counted and an empty file has
// none. Going on from at + 2 steps over the pair just counted.
int LineCount(const std::string& file) {
  int lines = 0;
  for (size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2))
    ++lines;
  return lines;
}

// The zero-based index of the chosen effect, or CB_ERR, which is -1, when the combo box has
// nothing selected. The save writes the same -1 to the Effect key.
int Selection(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageA(dialog, IDC_MAIN_EFFECT, CB_GETCURSEL, 0, 0));
}

// The real main dialog template and a settings block of the test's own, against a settings
// file in a folder of the test's own.
class SettingsFileTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs against
  // a dialog that did not open.
  void SetUp() override { ASSERT_TRUE(main.Open()); }

  // The forms without an argument use the fixture's block; the others take one from the test,
  // mostly a new block for each case, so that no field can keep a value from the case before. All
  // four pass the test's folder, which keeps them away from the file beside the executable.
  void Load() { Load(settings); }
  void Load(AppSettingsBlock& into) { LoadSettings(main, into, folder.path.c_str()); }
  void Save() { Save(settings); }
  void Save(AppSettingsBlock& from) { SaveSettings(main, from, folder.path.c_str()); }
  std::string File() const { return folder.ReadFile(kSettingsFileName); }
  bool WriteFile(const std::string& bytes) const {
    return folder.WriteFile(kSettingsFileName, bytes);
  }
  HWND Window() const { return main.Hwnd(); }

  // Every control and field away from its default.
  void SetKnownState() {
    // The sheet options, the cell interval and the language are not touched here: they keep
    // whatever the block holds, and a test that needs them sets them after this call.
    main.MoveTo(123, 45);
    settings.PrevWndW = 640;
    settings.PrevWndH = 480;
    // Three separate bits, which the file holds added up as one decimal number, Option=21.
    settings.OptionFlags = kAutoClosePreview | kConfirmOverwrite | kAutoOutputFolder;
    // SelectRadio checks the button named first and clears the second, so this is folder mode,
    // saved as ConvFlag=1. The pixel size further down is chosen the same way and saved as
    // SizeType=0.
    SelectRadio(Window(), IDC_MAIN_FOLDER_MODE, IDC_MAIN_FILE_MODE);
    SetDlgItemTextA(Window(), IDC_MAIN_INPUT_PATH, kMoviePath);
    SetDlgItemTextA(Window(), IDC_MAIN_OUTPUT_FOLDER, "D:\\out");
    SetDlgItemTextA(Window(), IDC_MAIN_IMAGE_NAME, "sheet");
    // CheckRadioButton clears every other button in the given range of ids before checking the
    // last argument, so the default JPEG button goes off as BMP goes on.
    CheckRadioButton(Window(), IDC_MAIN_BMP, IDC_MAIN_PNG, IDC_MAIN_BMP);
    settings.JPEGQuality = 70;
    settings.Progress = 1;
    SetDlgItemTextA(Window(), IDC_MAIN_WIDTH, "320");
    SetDlgItemTextA(Window(), IDC_MAIN_HEIGHT, "240");
    SetDlgItemTextA(Window(), IDC_MAIN_COLUMNS, "4");
    SetDlgItemTextA(Window(), IDC_MAIN_ROWS, "3");
    CheckDlgButton(Window(), IDC_MAIN_KEEP_ASPECT, BST_UNCHECKED);
    SelectRadio(Window(), IDC_MAIN_SIZE_PIXELS, IDC_MAIN_SIZE_PERCENT);
    SendDlgItemMessageA(Window(), IDC_MAIN_EFFECT, CB_SETCURSEL, 2, 0);
    CheckDlgButton(Window(), IDC_MAIN_TIME_ENABLE, BST_CHECKED);
    settings.TimeStart = 3725;
    // Chosen above 2147483647, the largest signed 32-bit number, to meet the sign change in the
    // file: the key is written as 3000000000 - 4294967296 = -1294967296 and must load back as the
    // unsigned value.
    settings.TimeEnd = 3000000000u;
    settings.Dir_ExtName.Assign("avi;mkv");
    settings.Dir_Flag = 1;
    settings.Dir_ExFlag = 1;
    settings.Dir_StartNo = 7;
    settings.Dir_Col = 3;
  }

  // The test framework builds a new fixture object for each test, so nothing set here leaks into
  // another one. Members are destroyed in reverse order: the dialog goes first, then the folder,
  // then the block.
  AppSettingsBlock settings;
  TestFolder folder{"settings_file"};
  MainTemplateDialog main;
};

TEST_F(SettingsFileTest, SavesEveryKeyInOrderAndFormat) {
  SetKnownState();
  Save();
  // The whole file is compared as one string, so a change in key order, in a line end or in how a
  // number is written fails here. Values from controls and from the block are mixed in the file's
  // order, and the movie path must appear in its code page 932 bytes.
  const std::string expected =
      "[set]\r\n"
      "winx=123\r\n"
      "winy=45\r\n"
      "PrevWndW=640\r\n"
      "PrevWndH=480\r\n"
      "Option=21\r\n"
      "ConvFlag=1\r\n"
      "InFile=" +
      std::string(kMoviePath932) +
      "\r\n"
      "OutDir=D:\\out\r\n"
      "OutFile=sheet\r\n"
      "ImgType=0\r\n"
      "JPEGQuality=70\r\n"
      "Progress=1\r\n"
      "Width=320\r\n"
      "Height=240\r\n"
      "Col=4\r\n"
      "Row=3\r\n"
      "Aspect=0\r\n"
      "SizeType=0\r\n"
      "Effect=2\r\n"
      "TimeEnable=1\r\n"
      "TimeStart=3725\r\n"
      "TimeEnd=-1294967296\r\n"
      "Dir_ExtName=avi;mkv\r\n"
      "Dir_Flag=1\r\n"
      "Dir_ExFlag=1\r\n"
      "Dir_StartNo=7\r\n"
      "Dir_Col=3\r\n";
  EXPECT_EQ(expected, File());
  // One section line and 27 keys. Later tests compare with the same 28 to show that a save writes
  // every key, however few the loaded file had.
  EXPECT_EQ(28, LineCount(File()));
}

// The sheet options and the PNG choice: one line each after the others, and only when on, so a
// file with all of them off is byte for byte what SavesEveryKeyInOrderAndFormat expects.
TEST_F(SettingsFileTest, SheetOptionsAndPngAreWrittenLastAndOnlyWhenOn) {
  struct OnCase {
    const char* label;
    bool stamp;
    bool header;
    bool skipBlank;
    bool png;
    const char* imgType;
    const char* lines;  // what follows Dir_Col
  };
  const OnCase cases[] = {
      {"all off", false, false, false, false, "ImgType=0", ""},
      {"time stamps", true, false, false, false, "ImgType=0", "Stamp=1\r\n"},
      {"header band", false, true, false, false, "ImgType=0", "Header=1\r\n"},
      {"blank frames skipped", false, false, true, false, "ImgType=0", "SkipBlank=1\r\n"},
      // ImgType as for JPEG, which is what a reader without the Png key then shows.
      {"PNG", false, false, false, true, "ImgType=1", "Png=1\r\n"},
      {"everything", true, true, true, true, "ImgType=1",
       "Stamp=1\r\nHeader=1\r\nSkipBlank=1\r\nPng=1\r\n"},
  };
  // The file with every option off is the base for all cases: each expected text is this one with
  // its ImgType line exchanged and the extra lines added at the end. It relies on a new block
  // having the three sheet options off.
  SetKnownState();
  Save();
  const std::string allOff = File();
  for (const OnCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Sets BMP again, which undoes a PNG choice left by the case before. The three sheet options
    // need no such reset, as each case assigns all of them.
    SetKnownState();
    settings.Stamp = c.stamp;
    settings.Header = c.header;
    settings.SkipBlank = c.skipBlank;
    if (c.png)
      CheckRadioButton(Window(), IDC_MAIN_BMP, IDC_MAIN_PNG, IDC_MAIN_PNG);
    Save();
    std::string expected = allOff;
    // "ImgType=0" is 9 characters long. The base always contains it because SetKnownState chooses
    // BMP; only the PNG cases put a different text there.
    expected.replace(expected.find("ImgType=0"), 9, c.imgType);
    expected += c.lines;
    const std::string first = File();
    EXPECT_EQ(expected, first);

    // The next start of the program reads them back, and writes the same file again.
    AppSettingsBlock loaded;
    MainTemplateDialog fresh;
    ASSERT_TRUE(fresh.Open());
    LoadSettings(fresh, loaded, folder.path.c_str());
    EXPECT_EQ(c.stamp, loaded.Stamp);
    EXPECT_EQ(c.header, loaded.Header);
    EXPECT_EQ(c.skipBlank, loaded.SkipBlank);
    // SetKnownState chose BMP, so BMP or PNG is the only possible outcome. JPEG must stay off even
    // when the file says ImgType=1, because the Png key beside it decides.
    EXPECT_EQ(!c.png, IsDlgButtonChecked(fresh.Hwnd(), IDC_MAIN_BMP) == BST_CHECKED);
    EXPECT_FALSE(IsDlgButtonChecked(fresh.Hwnd(), IDC_MAIN_JPEG));
    EXPECT_EQ(c.png, IsDlgButtonChecked(fresh.Hwnd(), IDC_MAIN_PNG) == BST_CHECKED);
    // Saved from the second dialog and block, so a value that was lost or altered in loading shows
    // as a difference in the file.
    SaveSettings(fresh, loaded, folder.path.c_str());
    EXPECT_EQ(first, File());
  }
}

// A file an earlier version wrote turns every new option off, however the dialog and the block
// stood before, and is written back unchanged.
TEST_F(SettingsFileTest, FileWithoutTheNewKeysReadsAllOff) {
  const std::string earlier =
      std::string("[set]\r\nwinx=10\r\nwiny=20\r\n") + kDefaultFileAfterPosition;
  ASSERT_TRUE(WriteFile(earlier));
  settings.Stamp = true;
  settings.Header = true;
  settings.SkipBlank = true;
  CheckRadioButton(Window(), IDC_MAIN_BMP, IDC_MAIN_PNG, IDC_MAIN_PNG);
  Load();
  EXPECT_FALSE(settings.Stamp);
  EXPECT_FALSE(settings.Header);
  EXPECT_FALSE(settings.SkipBlank);
  EXPECT_FALSE(IsDlgButtonChecked(Window(), IDC_MAIN_BMP));
  EXPECT_TRUE(IsDlgButtonChecked(Window(), IDC_MAIN_JPEG));
  EXPECT_FALSE(IsDlgButtonChecked(Window(), IDC_MAIN_PNG));
  Save();
  // Besides the missing option lines, this also needs the dialog to stand at 10,20, since winx and
  // winy are written from the window and not copied from the old file.
  EXPECT_EQ(earlier, File());
}

// One stored line of a new key, what loading it gives, and what the next save writes.
struct NewKeyCase {
  const char* label;
  const char* lines;
  bool stamp;
  bool header;
  bool skipBlank;
  int checkedType;  // the one image type button checked
  const char* savedImgType;
  const char* savedLines;  // after Dir_Col
};

TEST_F(SettingsFileTest, NewKeysLoadAndSaveBack) {
  // The stored number only has to differ from zero, and the save always writes 1: Stamp=2 loads as
  // on and returns as Stamp=1. Letters count as zero. Without an ImgType line the type is JPEG,
  // and a non-zero Png overrides ImgType wherever it stands in the file, after which ImgType is
  // saved as 1.
  const NewKeyCase cases[] = {
      {"any non-zero is on", "Stamp=2\r\nHeader=-1\r\nSkipBlank=7", true, true, true, IDC_MAIN_JPEG,
       "ImgType=1", "Stamp=1\r\nHeader=1\r\nSkipBlank=1\r\n"},
      {"zero is off and not written", "Stamp=0\r\nHeader=0\r\nSkipBlank=0\r\nPng=0", false, false,
       false, IDC_MAIN_JPEG, "ImgType=1", ""},
      {"letters are off", "SkipBlank=yes", false, false, false, IDC_MAIN_JPEG, "ImgType=1", ""},
      {"Png wins over a BMP ImgType", "ImgType=0\r\nPng=1", false, false, false, IDC_MAIN_PNG,
       "ImgType=1", "Png=1\r\n"},
      {"Png before ImgType in the file still wins", "Png=3\r\nImgType=0", false, false, false,
       IDC_MAIN_PNG, "ImgType=1", "Png=1\r\n"},
      {"Png=0 leaves BMP", "ImgType=0\r\nPng=0", false, false, false, IDC_MAIN_BMP, "ImgType=0",
       ""},
  };
  const int types[] = {IDC_MAIN_BMP, IDC_MAIN_JPEG, IDC_MAIN_PNG};
  for (const NewKeyCase& c : cases) {
    SCOPED_TRACE(c.label);
    AppSettingsBlock loaded;
    ASSERT_TRUE(WriteFile(std::string("[set]\r\n") + c.lines + "\r\n"));
    Load(loaded);
    EXPECT_EQ(c.stamp, loaded.Stamp);
    EXPECT_EQ(c.header, loaded.Header);
    EXPECT_EQ(c.skipBlank, loaded.SkipBlank);
    // All three buttons are looked at, not only the expected one, so a load that leaves two of
    // them checked fails as well. The dialog is shared by the cases and still shows the type of
    // the previous one when a load begins.
    for (int type : types)
      EXPECT_EQ(type == c.checkedType, IsDlgButtonChecked(Window(), type) == BST_CHECKED) << type;
    Save(loaded);
    const std::string file = File();
    EXPECT_EQ(c.savedImgType, LineOf(file, "ImgType"));
    // None of the cases stores Dir_Col, so its line always has the default 0 and marks the end of
    // the older keys. Whatever stands after it was written for the newer ones.
    const std::string dirCol = "Dir_Col=0\r\n";
    // The guard has to end the test: npos plus the 11 characters of the marker wraps round to 10,
    // and the comparison below would then run on an unrelated piece of the file.
    ASSERT_NE(std::string::npos, file.find(dirCol));
    EXPECT_EQ(c.savedLines, file.substr(file.find(dirCol) + dirCol.size()));
  }
}

// Nearly every value differs from its default, so a key that was not written or not read would
// show up as the default in the new dialog or block.
TEST_F(SettingsFileTest, RoundTripRestoresEveryControlAndField) {
  SetKnownState();
  Save();
  const std::string first = File();

  // A new dialog and a new block, as the next start of the program has them.
  AppSettingsBlock loaded;
  MainTemplateDialog fresh;
  ASSERT_TRUE(fresh.Open());
  LoadSettings(fresh, loaded, folder.path.c_str());
  const HWND window = fresh.Hwnd();

  const POINT at = TopLeft(window);
  EXPECT_EQ(123, at.x);
  EXPECT_EQ(45, at.y);
  EXPECT_EQ(640, loaded.PrevWndW);
  EXPECT_EQ(480, loaded.PrevWndH);
  EXPECT_EQ(21, loaded.OptionFlags);
  EXPECT_FALSE(IsDlgButtonChecked(window, IDC_MAIN_FILE_MODE));
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_MAIN_FOLDER_MODE));
  EXPECT_EQ(kMoviePath, ItemText(window, IDC_MAIN_INPUT_PATH));
  EXPECT_EQ("D:\\out", ItemText(window, IDC_MAIN_OUTPUT_FOLDER));
  EXPECT_EQ("sheet", ItemText(window, IDC_MAIN_IMAGE_NAME));
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_MAIN_BMP));
  EXPECT_FALSE(IsDlgButtonChecked(window, IDC_MAIN_JPEG));
  EXPECT_EQ(70, loaded.JPEGQuality);
  EXPECT_EQ(1, loaded.Progress);
  EXPECT_EQ("320", ItemText(window, IDC_MAIN_WIDTH));
  EXPECT_EQ("240", ItemText(window, IDC_MAIN_HEIGHT));
  EXPECT_EQ("4", ItemText(window, IDC_MAIN_COLUMNS));
  EXPECT_EQ("3", ItemText(window, IDC_MAIN_ROWS));
  EXPECT_FALSE(IsDlgButtonChecked(window, IDC_MAIN_KEEP_ASPECT));
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_MAIN_SIZE_PIXELS));
  EXPECT_FALSE(IsDlgButtonChecked(window, IDC_MAIN_SIZE_PERCENT));
  EXPECT_EQ(2, Selection(window));
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_MAIN_TIME_ENABLE));
  EXPECT_EQ(3725u, loaded.TimeStart);
  EXPECT_EQ(3000000000u, loaded.TimeEnd);
  EXPECT_STREQ("avi;mkv", loaded.Dir_ExtName.Chars());
  EXPECT_EQ(1, loaded.Dir_Flag);
  EXPECT_EQ(1, loaded.Dir_ExFlag);
  EXPECT_EQ(7, loaded.Dir_StartNo);
  EXPECT_EQ(3, loaded.Dir_Col);

  SaveSettings(fresh, loaded, folder.path.c_str());
  // The second save must repeat the first byte for byte, so that starting and closing the program
  // again and again does not slowly change the settings.
  EXPECT_EQ(first, File());
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndCentresTheDialog) {
  // Controls and fields away from their defaults first, so that the defaults must really be
  // applied.
  SetKnownState();
  Load();
  EXPECT_FALSE(folder.Exists(kSettingsFileName)) << "loading must not create the file";

  const HWND window = Window();
  // Worked out after the load, which does not matter for the result, since centring depends on the
  // window's size and not on its place.
  const POINT centre = CentredOnWorkArea(window);
  const POINT at = TopLeft(window);
  EXPECT_EQ(centre.x, at.x);
  EXPECT_EQ(centre.y, at.y);
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_MAIN_FILE_MODE));
  EXPECT_FALSE(IsDlgButtonChecked(window, IDC_MAIN_FOLDER_MODE));
  EXPECT_EQ("", ItemText(window, IDC_MAIN_INPUT_PATH));
  EXPECT_EQ("", ItemText(window, IDC_MAIN_OUTPUT_FOLDER));
  EXPECT_EQ("image", ItemText(window, IDC_MAIN_IMAGE_NAME));
  EXPECT_FALSE(IsDlgButtonChecked(window, IDC_MAIN_BMP));
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_MAIN_JPEG));
  EXPECT_EQ("30", ItemText(window, IDC_MAIN_WIDTH));
  EXPECT_EQ("30", ItemText(window, IDC_MAIN_HEIGHT));
  EXPECT_EQ("5", ItemText(window, IDC_MAIN_COLUMNS));
  EXPECT_EQ("2", ItemText(window, IDC_MAIN_ROWS));
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_MAIN_KEEP_ASPECT));
  EXPECT_FALSE(IsDlgButtonChecked(window, IDC_MAIN_SIZE_PIXELS));
  EXPECT_TRUE(IsDlgButtonChecked(window, IDC_MAIN_SIZE_PERCENT));
  EXPECT_EQ(0, Selection(window));
  EXPECT_FALSE(IsDlgButtonChecked(window, IDC_MAIN_TIME_ENABLE));
  EXPECT_EQ(kDefaultOptionFlags, settings.OptionFlags);
  EXPECT_EQ(85, settings.JPEGQuality);
  EXPECT_EQ(0, settings.Progress);
  EXPECT_EQ(0u, settings.TimeStart);
  EXPECT_EQ(0u, settings.TimeEnd);
  EXPECT_STREQ("avi;wmv;asf;mpg;mpeg", settings.Dir_ExtName.Chars());
  EXPECT_EQ(0, settings.Dir_Flag);
  EXPECT_EQ(0, settings.Dir_ExFlag);
  EXPECT_EQ(0, settings.Dir_StartNo);
  EXPECT_EQ(0, settings.Dir_Col);
  EXPECT_EQ(500, settings.PrevWndW);
  EXPECT_EQ(300, settings.PrevWndH);

  // Closing then writes the whole file: the centred position and every default.
  Save();
  // The centred position is now written as plain numbers, so the next start places the dialog by
  // them and no longer centres it, unless one of them happens to be -1.
  const std::string expected = "[set]\r\nwinx=" + std::to_string(centre.x) +
                               "\r\nwiny=" + std::to_string(centre.y) + "\r\n" +
                               kDefaultFileAfterPosition;
  EXPECT_EQ(expected, File());
  EXPECT_EQ(28, LineCount(File()));
}

TEST_F(SettingsFileTest, MissingKeysTakeTheirDefaults) {
  // Only a few keys, in another order, beside a section that is not read.
  ASSERT_TRUE(
      WriteFile("[other]\r\nJPEGQuality=10\r\nOption=1\r\n"
                "[set]\r\nOutFile=clip\r\nwinx=40\r\nJPEGQuality=50\r\nRow=9\r\n"));
  // The section "other" comes first and has its own JPEGQuality and Option. A reader that took the
  // first matching line of the file would get 10 and 1 in place of 50 and the default.
  Load();
  EXPECT_EQ(50, settings.JPEGQuality);
  EXPECT_EQ("clip", ItemText(Window(), IDC_MAIN_IMAGE_NAME));
  EXPECT_EQ("9", ItemText(Window(), IDC_MAIN_ROWS));
  // Option missing from "set": only the image-name option.
  EXPECT_EQ(kDefaultOptionFlags, settings.OptionFlags);
  // winy missing: centred, winx notwithstanding.
  const POINT centre = CentredOnWorkArea(Window());
  EXPECT_EQ(centre.x, TopLeft(Window()).x);
  EXPECT_EQ(centre.y, TopLeft(Window()).y);

  Save();
  const std::string file = File();
  EXPECT_EQ("OutFile=clip", LineOf(file, "OutFile"));
  EXPECT_EQ("Row=9", LineOf(file, "Row"));
  EXPECT_EQ("Col=5", LineOf(file, "Col"));
  EXPECT_EQ("Dir_ExtName=avi;wmv;asf;mpg;mpeg", LineOf(file, "Dir_ExtName"));
  // The save writes the file anew and does not patch it: had the section "other" and its two keys
  // survived, there would be 31 lines.
  EXPECT_EQ(28, LineCount(file));
}

// One stored line, what loading it gives, and what the next save writes for its key.
struct StoredValueCase {
  const char* label;
  const char* line;
  // Gets both the dialog and the block, since a stored value ends up in just one of them; each
  // case looks at the one that holds its key.
  std::function<void(HWND, const AppSettingsBlock&)> check;
  const char* savedLine;
};

TEST_F(SettingsFileTest, StoredValuesLoadAndSaveBack) {
  // The 16-bit fields keep the number modulo 65536: 65621 - 65536 gives quality 85, 65536 gives 0,
  // and -1 gives option bits 65535. The times are 32 bits wide, so -1294967296 and 3000000000 are
  // the same end time and are both saved in the signed form.
  const std::vector<StoredValueCase> cases = {
      {"16-bit quality keeps its low bits", "JPEGQuality=65621",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(85, s.JPEGQuality); }, "JPEGQuality=85"},
      {"digits 65536 become no padding", "Dir_Col=65536",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(0, s.Dir_Col); }, "Dir_Col=0"},
      {"unknown option bits are kept", "Option=65288",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(65288, s.OptionFlags); }, "Option=65288"},
      {"negative option keeps its low bits", "Option=-1",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(65535, s.OptionFlags); }, "Option=65535"},
      {"naming mode 2 is kept", "Dir_Flag=2",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(2, s.Dir_Flag); }, "Dir_Flag=2"},
      {"end past 2^31 as written", "TimeEnd=-1294967296",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(3000000000u, s.TimeEnd); },
       "TimeEnd=-1294967296"},
      {"end past 2^31 as a plain number", "TimeEnd=3000000000",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(3000000000u, s.TimeEnd); },
       "TimeEnd=-1294967296"},
      {"negative start number", "Dir_StartNo=-5",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(-5, s.Dir_StartNo); }, "Dir_StartNo=-5"},
      {"preview size is not limited here", "PrevWndW=3000",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(3000, s.PrevWndW); }, "PrevWndW=3000"},
      {"letters in a number key", "JPEGQuality=abc",
       [](HWND, const AppSettingsBlock& s) { EXPECT_EQ(0, s.JPEGQuality); }, "JPEGQuality=0"},
      {"negative width shows without sign", "Width=-5",
       [](HWND w, const AppSettingsBlock&) {
         // The field shows the value as unsigned, 4294967296 - 5 = 4294967291, while the save
         // turns that text back into the signed -5.
         EXPECT_EQ("4294967291", ItemText(w, IDC_MAIN_WIDTH));
       },
       "Width=-5"},
      {"letters in a width", "Width=abc",
       [](HWND w, const AppSettingsBlock&) { EXPECT_EQ("0", ItemText(w, IDC_MAIN_WIDTH)); },
       "Width=0"},
      {"effect past the list selects nothing", "Effect=9",
       [](HWND w, const AppSettingsBlock&) { EXPECT_EQ(CB_ERR, Selection(w)); }, "Effect=-1"},
      {"negative effect selects nothing", "Effect=-1",
       [](HWND w, const AppSettingsBlock&) { EXPECT_EQ(CB_ERR, Selection(w)); }, "Effect=-1"},
      {"last effect", "Effect=5",
       [](HWND w, const AppSettingsBlock&) { EXPECT_EQ(5, Selection(w)); }, "Effect=5"},
      {"conversion mode 5 is folder mode", "ConvFlag=5",
       [](HWND w, const AppSettingsBlock&) {
         // Any value but 0 means the second button of the pair, and the save settles on 1. The
         // image type of -3 below follows the same rule.
         EXPECT_FALSE(IsDlgButtonChecked(w, IDC_MAIN_FILE_MODE));
         EXPECT_TRUE(IsDlgButtonChecked(w, IDC_MAIN_FOLDER_MODE));
       },
       "ConvFlag=1"},
      {"image type -3 is JPEG", "ImgType=-3",
       [](HWND w, const AppSettingsBlock&) {
         EXPECT_FALSE(IsDlgButtonChecked(w, IDC_MAIN_BMP));
         EXPECT_TRUE(IsDlgButtonChecked(w, IDC_MAIN_JPEG));
       },
       "ImgType=1"},
      {"size type 0 is pixels", "SizeType=0",
       [](HWND w, const AppSettingsBlock&) {
         EXPECT_TRUE(IsDlgButtonChecked(w, IDC_MAIN_SIZE_PIXELS));
         EXPECT_FALSE(IsDlgButtonChecked(w, IDC_MAIN_SIZE_PERCENT));
       },
       "SizeType=0"},
      {"aspect 2 is checked", "Aspect=2",
       [](HWND w, const AppSettingsBlock&) {
         EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(w, IDC_MAIN_KEEP_ASPECT));
       },
       "Aspect=1"},
      {"time window 0 is off", "TimeEnable=0",
       [](HWND w, const AppSettingsBlock&) {
         EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(w, IDC_MAIN_TIME_ENABLE));
       },
       "TimeEnable=0"},
      {"a text with = and ;", "OutDir=C:\\x=1;y",
       [](HWND w, const AppSettingsBlock&) {
         // Only the first "=" separates key and value, and a ";" inside a value does not start a
         // remark, so both characters survive the way in and out.
         EXPECT_EQ("C:\\x=1;y", ItemText(w, IDC_MAIN_OUTPUT_FOLDER));
       },
       "OutDir=C:\\x=1;y"},
      // "；" is 0x81 0x47 ("G") in code page 932.
      {"a full-width separator in the list", "Dir_ExtName=avi\x81Gwmv",
       [](HWND, const AppSettingsBlock& s) { EXPECT_STREQ("avi；wmv", s.Dir_ExtName.Chars()); },
       "Dir_ExtName=avi\x81Gwmv"},
  };
  for (const StoredValueCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The block is new for each case but the dialog is not: it still shows the case before, and
    // loading a file with one key has to put all other controls back to their defaults.
    AppSettingsBlock loaded;
    ASSERT_TRUE(WriteFile(std::string("[set]\r\n") + c.line + "\r\n"));
    Load(loaded);
    c.check(Window(), loaded);
    Save(loaded);
    const std::string saved(c.savedLine);
    // The key is what stands before the first "=", so "OutDir=C:\\x=1;y" is looked up as "OutDir"
    // although its value contains another "=".
    EXPECT_EQ(saved, LineOf(File(), saved.substr(0, saved.find('='))));
    EXPECT_EQ(28, LineCount(File()));
  }
}

TEST_F(SettingsFileTest, RadioPairsLoadedTwiceKeepOneButtonChecked) {
  ASSERT_TRUE(WriteFile("[set]\r\nConvFlag=1\r\nImgType=0\r\nSizeType=0\r\n"));
  Load();
  ASSERT_TRUE(WriteFile("[set]\r\nConvFlag=0\r\nImgType=1\r\nSizeType=1\r\n"));
  // The second file turns all three pairs the other way on a dialog that already has a choice. A
  // load that checked one button without clearing its neighbour would leave both on.
  Load();
  EXPECT_TRUE(IsDlgButtonChecked(Window(), IDC_MAIN_FILE_MODE));
  EXPECT_FALSE(IsDlgButtonChecked(Window(), IDC_MAIN_FOLDER_MODE));
  EXPECT_FALSE(IsDlgButtonChecked(Window(), IDC_MAIN_BMP));
  EXPECT_TRUE(IsDlgButtonChecked(Window(), IDC_MAIN_JPEG));
  EXPECT_FALSE(IsDlgButtonChecked(Window(), IDC_MAIN_SIZE_PIXELS));
  EXPECT_TRUE(IsDlgButtonChecked(Window(), IDC_MAIN_SIZE_PERCENT));
}

TEST_F(SettingsFileTest, ImageTypesLoadedInTurnKeepOneButtonChecked) {
  struct TypeCase {
    const char* lines;
    int checked;
  };
  // Each file after the one before it, so that every change of button is met.
  const TypeCase cases[] = {
      {"ImgType=0", IDC_MAIN_BMP},  {"ImgType=0\r\nPng=1", IDC_MAIN_PNG},
      {"ImgType=1", IDC_MAIN_JPEG}, {"ImgType=1\r\nPng=1", IDC_MAIN_PNG},
      {"ImgType=0", IDC_MAIN_BMP},  {"Png=1", IDC_MAIN_PNG},
      {"", IDC_MAIN_JPEG},
  };
  // The last case stores no type at all, and the default JPEG must then replace the PNG left by
  // the file before it.
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.lines);
    ASSERT_TRUE(WriteFile(std::string("[set]\r\n") + c.lines + "\r\n"));
    Load();
    for (int type : {IDC_MAIN_BMP, IDC_MAIN_JPEG, IDC_MAIN_PNG})
      EXPECT_EQ(type == c.checked, IsDlgButtonChecked(Window(), type) == BST_CHECKED) << type;
  }
}

TEST_F(SettingsFileTest, StoredPositionIsUsedAsGiven) {
  struct PositionCase {
    const char* lines;
    bool centred;
    // Not looked at when centred is true; the expected place is then worked out from the screen.
    POINT at;
  };
  // The value -1 stands for "no position", as a missing key does, and one such coordinate is
  // enough to centre the dialog in both directions. Other negative numbers are real places, so
  // -50,-20 is used as it is.
  const PositionCase cases[] = {
      {"winx=200\r\nwiny=150\r\n", false, {200, 150}},
      {"winx=-50\r\nwiny=-20\r\n", false, {-50, -20}},  // off every screen: placed anyway
      {"winx=0\r\nwiny=0\r\n", false, {0, 0}},
      {"winx=-1\r\nwiny=100\r\n", true, {}},
      {"winx=100\r\nwiny=-1\r\n", true, {}},
      {"winx=100\r\n", true, {}},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.lines);
    // A starting place that no case expects, so a load that does not move the dialog at all cannot
    // pass by leaving it where the previous case put it.
    main.MoveTo(7, 9);
    ASSERT_TRUE(WriteFile(std::string("[set]\r\n") + c.lines));
    Load();
    const POINT expected = c.centred ? CentredOnWorkArea(Window()) : c.at;
    EXPECT_EQ(expected.x, TopLeft(Window()).x);
    EXPECT_EQ(expected.y, TopLeft(Window()).y);
  }
}

TEST_F(SettingsFileTest, MinimisedDialogSavesItsNormalPosition) {
  main.MoveTo(210, 120);
  // Windows parks a minimised window away from its normal place, so a save that just took the
  // current window rectangle would write that parked position. The flag minimises without taking
  // the focus from another program.
  ShowWindow(Window(), SW_SHOWMINNOACTIVE);
  // Without this check the test would also pass on a window that never got minimised, and would
  // prove nothing.
  ASSERT_TRUE(IsIconic(Window()));
  Save();
  ShowWindow(Window(), SW_HIDE);
  EXPECT_EQ("winx=210", LineOf(File(), "winx"));
  EXPECT_EQ("winy=120", LineOf(File(), "winy"));
}

TEST_F(SettingsFileTest, LongTextsAreCutToTheirBuffers) {
  const std::string path600(600, 'p');
  const std::string list300(300, 'e');
  // From the file: 511 bytes into a main dialog field, 255 into the extension list.
  ASSERT_TRUE(WriteFile("[set]\r\nInFile=" + path600 + "\r\nDir_ExtName=" + list300 + "\r\n"));
  Load();
  // The field ends up with 511 of the 600 bytes, and the save below writes 510 of those. A text of
  // 510 bytes is within both limits, so later loads and saves leave it alone.
  EXPECT_EQ(std::string(511, 'p'), ItemText(Window(), IDC_MAIN_INPUT_PATH));
  EXPECT_EQ(std::string(255, 'e'), settings.Dir_ExtName.Chars());
  EXPECT_EQ(kDirExtNameCapacity, settings.Dir_ExtName.Capacity());

  // From a field: at most 510 bytes reach the file.
  SetDlgItemTextA(Window(), IDC_MAIN_OUTPUT_FOLDER, path600.c_str());
  Save();
  EXPECT_EQ("InFile=" + std::string(510, 'p'), LineOf(File(), "InFile"));
  EXPECT_EQ("OutDir=" + std::string(510, 'p'), LineOf(File(), "OutDir"));
  EXPECT_EQ("Dir_ExtName=" + std::string(255, 'e'), LineOf(File(), "Dir_ExtName"));
}

TEST_F(SettingsFileTest, EmptyNumberFieldsSaveZero) {
  Load();
  SetDlgItemTextA(Window(), IDC_MAIN_WIDTH, "");
  SetDlgItemTextA(Window(), IDC_MAIN_HEIGHT, "px");
  // An index of -1 clears the selection, which gives the save the same -1 to write that an index
  // outside the list leads to.
  SendDlgItemMessageA(Window(), IDC_MAIN_EFFECT, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  Save();
  EXPECT_EQ("Width=0", LineOf(File(), "Width"));
  EXPECT_EQ("Height=0", LineOf(File(), "Height"));
  EXPECT_EQ("Effect=-1", LineOf(File(), "Effect"));
  Load();
  // The stored 0 counts as a value, so the fields show 0 and not the default 30 that a missing key
  // would give.
  EXPECT_EQ("0", ItemText(Window(), IDC_MAIN_WIDTH));
  EXPECT_EQ("0", ItemText(Window(), IDC_MAIN_HEIGHT));
}

TEST_F(SettingsFileTest, FileThatCannotBeCreatedStaysAsItWasWithoutMessage) {
  const std::string previous = "[set]\r\nJPEGQuality=42\r\n";
  ASSERT_TRUE(WriteFile(previous));
  // Puts 70 in the block as the quality while the file says 42, so a save that got through in
  // spite of the lock would be seen in the file.
  SetKnownState();
  // Another program holds the file open without sharing.
  HANDLE lock = CreateFileA(folder.PathOf(kSettingsFileName).c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, lock);
  // Has to be running before the save: a message box would hold this thread inside Save until
  // somebody answered it.
  MessageBoxAnswerer answerer(IDOK);
  Save();
  const std::vector<MessageBoxSeen> boxes = answerer.Stop();
  // The lock allows no sharing at all, so it has to go before File() can open the file and compare
  // it.
  CloseHandle(lock);
  // The text after << is evaluated only when the check fails, which means only when there is a
  // box, so front() is not called on an empty list.
  EXPECT_TRUE(boxes.empty()) << boxes.front().text;
  EXPECT_EQ(previous, File());

  // A folder that does not exist: nothing is made, nothing is shown.
  MessageBoxAnswerer second(IDOK);
  SaveSettings(main, settings, folder.PathOf("missing").c_str());
  EXPECT_TRUE(second.Stop().empty());
  EXPECT_FALSE(folder.Exists("missing"));
}

TEST_F(SettingsFileTest, ProgramUsesTheFileBesideTheExecutable) {
  char exe[MAX_PATH] = {};
  ASSERT_NE(0u, GetModuleFileNameA(nullptr, exe, MAX_PATH));
  std::string beside(exe);
  // Cuts the path at its last backslash and puts the settings file's name in place of the
  // program's.
  beside = beside.substr(0, beside.rfind('\\')) + "\\" + kSettingsFileName;
  // Keep whatever another run left there.
  const std::string keptName = beside + ".kept";
  // The move fails when there is no such file; hadFile is then false and nothing is put back at
  // the end. A copy left under the kept name by an earlier run is replaced.
  const bool hadFile = MoveFileExA(beside.c_str(), keptName.c_str(), MOVEFILE_REPLACE_EXISTING);

  SetKnownState();
  // Without a folder argument the program's own place is used. The same state is then saved to the
  // test's folder, and the two files must be equal, so only the place may differ between the two
  // ways of calling.
  SaveSettings(main, settings);
  Save();
  const std::string written = ReadWholeFile(beside);
  EXPECT_EQ(File(), written);

  AppSettingsBlock loaded;
  LoadSettings(main, loaded);
  // The block is new, with nothing set in it, so 70 and 3000000000 can only come from the file
  // beside the executable; the defaults would be 85 and 0.
  EXPECT_EQ(70, loaded.JPEGQuality);
  EXPECT_EQ(3000000000u, loaded.TimeEnd);

  // The checks since the move are all EXPECTs, which let the test run on to this point. An ASSERT
  // among them would leave early, with the test's file in place and the earlier one still under
  // its other name.
  DeleteFileA(beside.c_str());
  if (hadFile)
    MoveFileExA(keptName.c_str(), beside.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// A file an earlier version wrote: its Japanese texts are code page 932 bytes, among them ソ and
// 表, whose second byte is "\". The dialog shows them as UTF-8, and the next save gives back the
// same bytes.
TEST_F(SettingsFileTest, EarlierVersionsFileLoadsAsUtf8AndSavesBackByteForByte) {
  const std::string earlier = std::string("[set]\r\nwinx=10\r\nwiny=20\r\n") +
                              "PrevWndW=500\r\n"
                              "PrevWndH=300\r\n"
                              "Option=8\r\n"
                              "ConvFlag=0\r\n"
                              "InFile=" +
                              kMoviePath932 +
                              "\r\n"
                              "OutDir=D:\\\x83\\\x83t\x83g\\\x95\\\r\n"  // D:\ソフト\表
                              "OutFile=\x93\xFA\x81`\r\n"                // 日～
                              "ImgType=1\r\n"
                              "JPEGQuality=85\r\n"
                              "Progress=0\r\n"
                              "Width=30\r\n"
                              "Height=30\r\n"
                              "Col=5\r\n"
                              "Row=2\r\n"
                              "Aspect=1\r\n"
                              "SizeType=1\r\n"
                              "Effect=0\r\n"
                              "TimeEnable=0\r\n"
                              "TimeStart=0\r\n"
                              "TimeEnd=0\r\n"
                              "Dir_ExtName=avi\x81Gwmv\r\n"  // avi；wmv
                              "Dir_Flag=0\r\n"
                              "Dir_ExFlag=0\r\n"
                              "Dir_StartNo=0\r\n"
                              "Dir_Col=0\r\n";
  ASSERT_TRUE(WriteFile(earlier));
  Load();
  EXPECT_EQ(kMoviePath, ItemText(Window(), IDC_MAIN_INPUT_PATH));
  EXPECT_EQ("D:\\ソフト\\表", ItemText(Window(), IDC_MAIN_OUTPUT_FOLDER));
  EXPECT_EQ("日～", ItemText(Window(), IDC_MAIN_IMAGE_NAME));
  EXPECT_STREQ("avi；wmv", settings.Dir_ExtName.Chars());
  Save();
  // Equality also means that no line with a Utf8 key was added: each of these texts has an exact
  // form in code page 932 and needs no second copy.
  EXPECT_EQ(earlier, File());
}

// A text code page 932 cannot hold: the key gets what an earlier version would show, and the
// key after it the exact UTF-8, which the next start reads back.
TEST_F(SettingsFileTest, TextsCodePage932CannotHoldKeepTheirUtf8BesideThem) {
  struct Case {
    const char* label;
    const char* text;
    const char* written;  // the key's value in the file: code page 932
    bool companion;
  };
  const Case cases[] = {
      {"Hangul", "C:\\한국\\영화.avi", "C:\\??\\??.avi", true},
      {"an emoji", "D:\\🎬\\clip.mp4", "D:\\??\\clip.mp4", true},
      {"an accent has no best fit", "C:\\café.avi", "C:\\caf?.avi", true},
      {"the wave dash", "C:\\A〜B.avi", "C:\\A?B.avi", true},
      {"Japanese beside Hangul", "C:\\動画\\한.avi", "C:\\\x93\xAE\x89\xE6\\?.avi", true},
      {"the full-width tilde fits", "C:\\A～B.avi", "C:\\A\x81`B.avi", false},
      {"Japanese alone fits", "C:\\表", "C:\\\x95\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Load();  // no file: the defaults
    SetDlgItemTextA(Window(), IDC_MAIN_INPUT_PATH, c.text);
    SetDlgItemTextA(Window(), IDC_MAIN_OUTPUT_FOLDER, c.text);
    SetDlgItemTextA(Window(), IDC_MAIN_IMAGE_NAME, c.text);
    settings.Dir_ExtName.Assign(c.text);
    Save();
    const std::string file = File();
    // The first three texts come from dialog fields and the last from the block, and all four must
    // follow the same rule. The same text is stored under each, so one expected value serves for
    // all.
    for (const char* key : {"InFile", "OutDir", "OutFile", "Dir_ExtName"}) {
      SCOPED_TRACE(key);
      // Hides the fixture's dialog of the same name inside this loop; here it is the text of the
      // key's line.
      const std::string main = std::string(key) + "=" + c.written;
      const std::string companion = std::string(key) + "Utf8=" + c.text;
      if (c.companion) {
        // Right after its key.
        EXPECT_NE(std::string::npos, file.find("\r\n" + main + "\r\n" + companion + "\r\n"));
      } else {
        EXPECT_EQ(main, LineOf(file, key));
        EXPECT_EQ("<no key>", LineOf(file, std::string(key) + "Utf8"));
      }
    }
    // One companion line for each of the four text keys on top of the usual 28.
    EXPECT_EQ(c.companion ? 32 : 28, LineCount(file));

    AppSettingsBlock loaded;
    MainTemplateDialog fresh;
    ASSERT_TRUE(fresh.Open());
    LoadSettings(fresh, loaded, folder.path.c_str());
    EXPECT_EQ(c.text, ItemText(fresh.Hwnd(), IDC_MAIN_INPUT_PATH));
    EXPECT_EQ(c.text, ItemText(fresh.Hwnd(), IDC_MAIN_OUTPUT_FOLDER));
    EXPECT_EQ(c.text, ItemText(fresh.Hwnd(), IDC_MAIN_IMAGE_NAME));
    EXPECT_STREQ(c.text, loaded.Dir_ExtName.Chars());
    SaveSettings(fresh, loaded, folder.path.c_str());
    EXPECT_EQ(file, File());
    // Takes the file away so that the load at the top of the next case starts from the defaults
    // again and not from this case's texts.
    ASSERT_TRUE(DeleteFileA(folder.PathOf(kSettingsFileName).c_str()));
  }
}

// The UTF-8 companion counts only while its key still holds what was written beside it.
TEST_F(SettingsFileTest, CompanionThatDisagreesWithItsKeyIsIgnored) {
  struct Case {
    const char* label;
    const char* lines;
    const char* shown;
    const char* savedLines;  // InFile and what follows it, up to OutDir
  };
  const Case cases[] = {
      {"agrees", "InFile=C:\\??.avi\r\nInFileUtf8=C:\\한국.avi", "C:\\한국.avi",
       "InFile=C:\\??.avi\r\nInFileUtf8=C:\\한국.avi\r\n"},
      {"order in the file does not matter", "InFileUtf8=C:\\한국.avi\r\nInFile=C:\\??.avi",
       "C:\\한국.avi", "InFile=C:\\??.avi\r\nInFileUtf8=C:\\한국.avi\r\n"},
      // An earlier version saved another path over the key and kept the companion it knew not.
      {"the key was rewritten", "InFile=C:\\\x93\xAE\x89\xE6.avi\r\nInFileUtf8=C:\\한국.avi",
       "C:\\動画.avi", "InFile=C:\\\x93\xAE\x89\xE6.avi\r\n"},
      {"a person edited one question mark away", "InFile=C:\\?.avi\r\nInFileUtf8=C:\\한국.avi",
       "C:\\?.avi", "InFile=C:\\?.avi\r\n"},
      {"no key beside it", "InFileUtf8=C:\\한국.avi", "", "InFile=\r\n"},
      {"not UTF-8", "InFile=\r\nInFileUtf8=\xFF\xFE", "", "InFile=\r\n"},
      {"an empty companion", "InFile=C:\\??.avi\r\nInFileUtf8=", "C:\\??.avi",
       "InFile=C:\\??.avi\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(WriteFile(std::string("[set]\r\n") + c.lines + "\r\n"));
    Load();
    EXPECT_EQ(c.shown, ItemText(Window(), IDC_MAIN_INPUT_PATH));
    Save();
    const std::string file = File();
    // The "=" keeps the search from stopping at InFileUtf8, and the CR LF ties it to a line start.
    // The piece cut out begins after that CR LF and ends before OutDir, so it has the InFile line
    // and, if one was written, its companion.
    const size_t from = file.find("\r\nInFile=");
    const size_t to = file.find("OutDir=");
    ASSERT_NE(std::string::npos, from);
    ASSERT_NE(std::string::npos, to);
    EXPECT_EQ(c.savedLines, file.substr(from + 2, to - from - 2));
  }
}

TEST_F(SettingsFileTest, LanguageKeyLoadsAndSavesBackLast) {
  struct Case {
    const char* label;
    const char* lines;
    LanguageChoice loaded;
    const char* saved;  // the file's last line, or "" when there is no Language key
  };
  // Only the words ja and en are known, in any case and with quotes or blanks around them.
  // Anything else loads as the system's language, for which no line is written, so an unknown word
  // disappears from the file with the next save.
  const Case cases[] = {
      {"Japanese", "Language=ja", LanguageChoice::kJapanese, "Language=ja\r\n"},
      {"English", "Language=en", LanguageChoice::kEnglish, "Language=en\r\n"},
      {"quoted, with blanks", "Language = \"en\" ", LanguageChoice::kEnglish, "Language=en\r\n"},
      {"capitals, as /lang takes them", "Language=JA", LanguageChoice::kJapanese,
       "Language=ja\r\n"},
      {"missing", "", LanguageChoice::kSystem, ""},
      {"another language", "Language=fr", LanguageChoice::kSystem, ""},
      {"empty", "Language=", LanguageChoice::kSystem, ""},
      {"a number", "Language=1", LanguageChoice::kSystem, ""},
      {"a longer word", "Language=english", LanguageChoice::kSystem, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AppSettingsBlock loaded;
    // Away from what the file says, so that loading must set it.
    loaded.language =
        c.loaded == LanguageChoice::kEnglish ? LanguageChoice::kJapanese : LanguageChoice::kEnglish;
    ASSERT_TRUE(WriteFile(std::string("[set]\r\n") + c.lines + "\r\n"));
    Load(loaded);
    EXPECT_EQ(c.loaded, loaded.language);
    Save(loaded);
    const std::string file = File();
    const std::string dirCol = "Dir_Col=0\r\n";
    ASSERT_NE(std::string::npos, file.find(dirCol));
    EXPECT_EQ(c.saved, file.substr(file.find(dirCol) + dirCol.size()));
  }

  // After every other key, the sheet options and the PNG choice included.
  SetKnownState();
  // The header band and the skipping of blank frames stay off, so the expected end of the file has
  // only the Stamp line of the sheet options between Dir_Col and Png.
  settings.Stamp = true;
  CheckRadioButton(Window(), IDC_MAIN_BMP, IDC_MAIN_PNG, IDC_MAIN_PNG);
  settings.language = LanguageChoice::kJapanese;
  Save();
  const std::string file = File();
  const std::string tail = "Dir_Col=3\r\nStamp=1\r\nPng=1\r\nLanguage=ja\r\n";
  // A file shorter than the expected end would make the subtraction below wrap round to a huge
  // position, and substr would throw instead of reporting a plain failure.
  ASSERT_GE(file.size(), tail.size());
  EXPECT_EQ(tail, file.substr(file.size() - tail.size()));
}

// A cell every N seconds: "Every", after the sheet options, written only when set.
TEST_F(SettingsFileTest, EveryKeyLoadsAndSavesOnlyWhenSet) {
  struct Case {
    const char* label;
    const char* lines;
    int32_t loaded;
    const char* saved;  // what follows Dir_Col's line
  };
  // Zero means that no interval is set, so a stored Every=0 loads the same as a missing key and
  // the next save leaves the line out. When both are on, the line comes after Stamp.
  const Case cases[] = {
      {"every 30 s", "Every=30", 30, "Every=30\r\n"},
      {"with a stamp", "Stamp=1\r\nEvery=600", 600, "Stamp=1\r\nEvery=600\r\n"},
      {"missing", "", 0, ""},
      {"zero", "Every=0", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AppSettingsBlock loaded;
    // Neither zero nor a value used in the cases, so a load that leaves the field alone when the
    // key is missing is caught.
    loaded.EverySeconds = 7;
    ASSERT_TRUE(WriteFile(std::string("[set]\r\n") + c.lines + "\r\n"));
    Load(loaded);
    EXPECT_EQ(c.loaded, loaded.EverySeconds);
    Save(loaded);
    const std::string file = File();
    const std::string dirCol = "Dir_Col=0\r\n";
    ASSERT_NE(std::string::npos, file.find(dirCol));
    EXPECT_EQ(c.saved, file.substr(file.find(dirCol) + dirCol.size()));
  }
}

}  // namespace
