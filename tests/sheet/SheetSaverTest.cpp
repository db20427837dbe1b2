/*
 * Runs SaveSheet and WorkerWarning against real windows, files and message boxes, and compares the
 * saved bytes with files that SheetImage writes directly. The code under test takes its input from
 * dialog controls and from globals such as AppSettings, FolderRun, QueueIndex and SerialNumber, so
 * the fixture gives them known values before a test and resets them afterwards. A message box
 * blocks the thread that shows it, so a MessageBoxAnswerer has to be running before the call; it
 * presses the button and records what was shown. The last test repeats the save on a second thread
 * while the first one pumps messages.
 */
#include "sheet/SheetSaver.h"

#include <windows.h>
// InitCommonControlsEx
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/AppSettings.h"
#include "common/MessageBoxAnswerer.h"
#include "gtest/gtest.h"
#include "resources/resource.h"
#include "sheet/RunState.h"
#include "sheet/WorkerWarning.h"
#include "tests/common/ProgramTexts.h"
#include "tests/common/TestFiles.h"
#include "tests/common/TestFolder.h"
#include "tests/common/WindowDriving.h"
#include "ui/controls/FileHelpers.h"
#include "ui/window/Dialog.h"

namespace {

const char kPreviewClass[] = "SaveSheetTestPreview";
// At 24 bits a row holds 61 * 3 = 183 bytes, and BMP rows are padded to a multiple of four, here
// 184.
const int kSheetWidth = 61;  // odd, so BMP rows carry padding
const int kSheetHeight = 37;
const char kMarker[] = "an older file";

constexpr BYTE kJpegMarkerStart = 0xFF;
constexpr BYTE kBaselineFrame = 0xC0;
// No case expects this frame type, but the scan stops on it, so such a file is reported as what it
// is instead of as 0.
constexpr BYTE kExtendedFrame = 0xC1;
constexpr BYTE kProgressiveFrame = 0xC2;

// The start-of-frame marker of a JPEG file (0xC0 baseline, 0xC2 progressive), 0 if none.
int FrameMarker(const std::string& jpeg) {
  // The file opens with the two-byte start-of-image marker, which has no length field, so the walk
  // over segments begins behind it.
  const size_t kSoiSize = 2;
  // Two marker bytes and two length bytes. The loop asks for all four before reading them, so an
  // empty or cut-off file ends the walk and yields 0.
  const size_t kSegmentHead = 4;
  size_t at = kSoiSize;
  while (at + kSegmentHead <= jpeg.size() && static_cast<BYTE>(jpeg[at]) == kJpegMarkerStart) {
    const BYTE marker = static_cast<BYTE>(jpeg[at + 1]);
    if (marker == kBaselineFrame || marker == kExtendedFrame || marker == kProgressiveFrame)
      return marker;
    // The length is stored high byte first. The casts to BYTE matter because char may be signed: a
    // byte of 0x80 or more would otherwise be extended with ones and spoil the sum.
    const size_t length = (static_cast<size_t>(static_cast<BYTE>(jpeg[at + 2])) << 8) |
                          static_cast<BYTE>(jpeg[at + 3]);
    // The stored length counts its own two bytes but not the marker's two. A segment with length
    // 67 therefore takes 69 bytes in the file.
    at += 2 + length;
  }
  return 0;
}

// The three channels vary differently over the sheet, so the image is not one flat colour. The
// third one wraps in its byte: at x = 32, y = 0 the product is 256 and 0 is stored. ASSERT_EQ
// returns from the function it stands in, which is why this one returns void.
void FillSheet() {
  ASSERT_EQ(1, SheetImage.Create(kSheetWidth, kSheetHeight, 24, nullptr));
  for (int y = 0; y < kSheetHeight; ++y) {
    for (int x = 0; x < kSheetWidth; ++x) {
      BYTE* pixel = SheetImage.PixelAddress(x, y);
      pixel[0] = static_cast<BYTE>(x * 4);
      pixel[1] = static_cast<BYTE>(y * 6);
      pixel[2] = static_cast<BYTE>((x ^ y) * 8);
    }
  }
}

// The button list is compared as a whole, so an added Cancel button would fail here. The icon can
// be compared by handle because LoadIcon returns a shared handle for the system's own icons.
void ExpectOverwriteQuestion(const MessageBoxSeen& box, HWND preview) {
  EXPECT_EQ(kOverwriteQuestion, box.text);
  EXPECT_EQ(kConfirmCaption, box.caption);
  EXPECT_EQ(preview, box.owner);
  EXPECT_FALSE(box.ownerEnabled) << "the preview window is disabled while it owns the question";
  EXPECT_EQ((std::vector<int>{IDYES, IDNO}), box.buttons);
  EXPECT_EQ(LoadIcon(nullptr, IDI_QUESTION), box.icon);
}

// Probe 0 of every answerer here is a window of the thread that shows the boxes.
constexpr size_t kOwnThreadProbe = 0;
// Which window this is depends on who built the answerer: Save lists the main dialog second,
// SaveOnWorkerThread the preview window.
constexpr size_t kSecondProbe = 1;

// The standard warning: no owner, the system's caption, OK, warning icon, and task-modal,
// which disables the showing thread's windows while it is up.
void ExpectSaveFailedWarning(const MessageBoxSeen& box) {
  // Being static, the caption is fetched at the first call and reused by later ones.
  static const std::string defaultCaption = DefaultMessageBoxCaption();
  EXPECT_EQ(kSaveFailed, box.text);
  EXPECT_EQ(defaultCaption, box.caption);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_EQ(std::vector<int>{IDOK}, box.buttons);
  EXPECT_EQ(LoadIcon(nullptr, IDI_WARNING), box.icon);
  // Stops before the index below when the box was recorded without probes.
  ASSERT_LT(kOwnThreadProbe, box.probesEnabled.size());
  EXPECT_FALSE(box.probesEnabled[kOwnThreadProbe]) << "MB_TASKMODAL disables the thread's windows";
}

// The helpers' failures name the line that called them.
#define EXPECT_OVERWRITE_QUESTION(box, preview) \
  do {                                          \
    SCOPED_TRACE("overwrite question");         \
    ExpectOverwriteQuestion(box, preview);      \
  } while (0)
// The do/while body ends the trace's scope right after the check and lets the macro be used like a
// single statement with a semicolon.
#define EXPECT_SAVE_FAILED_WARNING(box)  \
  do {                                   \
    SCOPED_TRACE("save failed warning"); \
    ExpectSaveFailedWarning(box);        \
  } while (0)

// The main dialog from its real template, hidden as it is during a run, a preview-like owner
// window, a filled SheetImage and an output folder. Settings and run state are put back after.
class SaveSheetTest : public testing::Test {
 protected:
  // Runs once, before the first test. The dialog template and the preview window in SetUp depend
  // on the classes made available here.
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    Window::RegisterWindowClass(kPreviewClass, nullptr, nullptr, LoadCursor(nullptr, IDC_ARROW),
                                reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), nullptr, 0);
  }

  // The settings are saved before anything that can fail, because TearDown runs even after a fatal
  // failure in SetUp and would otherwise restore the zeros the fields start with. The values set
  // here describe the default case: a file run that writes sheet.jpg at quality 85, baseline, with
  // no confirmation.
  void SetUp() override {
    savedFlags_ = AppSettings.OptionFlags;
    savedQuality_ = AppSettings.JPEGQuality;
    savedProgress_ = AppSettings.Progress;
    savedDirFlag_ = AppSettings.Dir_Flag;
    savedDirExFlag_ = AppSettings.Dir_ExFlag;
    savedDirCol_ = AppSettings.Dir_Col;
    AppSettings.OptionFlags = 0;
    AppSettings.JPEGQuality = 85;
    AppSettings.Progress = 0;
    AppSettings.Dir_Flag = 0;
    AppSettings.Dir_ExFlag = 0;
    AppSettings.Dir_Col = 0;
    // These three are not saved; both SetUp and TearDown set them to 0.
    FolderRun = 0;
    QueueIndex = 0;
    SerialNumber = 0;

    ASSERT_EQ(1, mainDialog.CreateModeless(IDD_MAIN, nullptr));
    ASSERT_EQ(1, preview.Create(0, kPreviewClass, "preview", WS_POPUP | WS_VISIBLE, 20, 20, 200,
                                150, nullptr, nullptr));
    FillSheet();
    // The fields are controls of the main dialog, so they can only be filled once it has been
    // created.
    SetField(IDC_MAIN_OUTPUT_FOLDER, out.path);
    SetField(IDC_MAIN_IMAGE_NAME, "sheet");
    ChooseBmp(false);
  }

  void TearDown() override {
    AppSettings.OptionFlags = savedFlags_;
    AppSettings.JPEGQuality = savedQuality_;
    AppSettings.Progress = savedProgress_;
    AppSettings.Dir_Flag = savedDirFlag_;
    AppSettings.Dir_ExFlag = savedDirExFlag_;
    AppSettings.Dir_Col = savedDirCol_;
    FolderRun = 0;
    QueueIndex = 0;
    SerialNumber = 0;
    // The queue is the preview window's child and goes with it.
    DestroyWindow(preview.hwnd);
    // BatchQueue is a global that outlives its window, so without this it would carry a dead
    // handle into the next test.
    BatchQueue.hwnd = nullptr;
    DestroyWindow(mainDialog.hwnd);
    SheetImage.Release();
  }

  void SetField(int id, const std::string& text) {
    ASSERT_TRUE(mainDialog.SetItemText(id, text.c_str()));
  }

  // CheckRadioButton clears the buttons whose ids lie between the first and last id given, then
  // checks the chosen one. The ids of the format buttons must therefore stay a range that starts
  // at IDC_MAIN_BMP and ends at IDC_MAIN_JPEG.
  void ChooseBmp(bool bmp) {
    CheckRadioButton(mainDialog.hwnd, IDC_MAIN_BMP, IDC_MAIN_JPEG,
                     bmp ? IDC_MAIN_BMP : IDC_MAIN_JPEG);
  }

  // SaveSheet on this thread; every box it shows is answered with `answer` and collected.
  int Save(int answer, std::vector<MessageBoxSeen>& boxes) {
    // The order of the probes is part of the contract: the preview window becomes kOwnThreadProbe
    // and the main dialog kSecondProbe. Both belong to this thread.
    MessageBoxAnswerer answerer(answer, {preview.hwnd, mainDialog.hwnd});
    const int saved = SaveSheet(mainDialog, preview.hwnd);
    boxes = answerer.Stop();
    return saved;
  }

  // The queue is created as a child of the preview window, so that window must exist first. The
  // position of a name in the queue need not be the order of adding, as the folder run test shows.
  void FillBatchQueue(const std::vector<const char*>& names) {
    ASSERT_EQ(1, CreateBatchQueue(preview.hwnd));
    for (const char* name : names)
      ASSERT_GE(BatchQueue.AddString(name), 0);
  }

  // Produces the bytes SaveSheet should have written by calling SheetImage's own writer with the
  // same settings. For BMP the quality and progressive arguments are ignored. A later call with
  // the same name replaces the file, but the returned string keeps its contents.
  std::string Reference(const char* name, bool bmp, int quality, int progressive) {
    const std::string path = references.PathOf(name);
    const int written = bmp ? SheetImage.SaveBmp(path.c_str())
                            : SheetImage.SaveJpeg(path.c_str(), quality, progressive);
    EXPECT_EQ(1, written);
    return ReadWholeFile(path);
  }

  TestFolder out{"save_out"};
  TestFolder movies{"save_movies"};
  // Kept apart from the output folder so that a reference file cannot be mistaken for one that
  // SaveSheet wrote.
  TestFolder references{"save_references"};
  Dialog mainDialog;
  Window preview;

 private:
  uint16_t savedFlags_ = 0;
  uint16_t savedQuality_ = 0;
  uint16_t savedProgress_ = 0;
  uint16_t savedDirFlag_ = 0;
  uint16_t savedDirExFlag_ = 0;
  uint16_t savedDirCol_ = 0;
};

TEST_F(SaveSheetTest, BmpIsWrittenAsSaveBmpWritesIt) {
  ChooseBmp(true);
  std::vector<MessageBoxSeen> boxes;
  EXPECT_EQ(1, Save(IDOK, boxes));
  EXPECT_TRUE(boxes.empty());
  const std::string written = ReadWholeFile(out.PathOf("sheet.bmp"));
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(Reference("ref.bmp", true, 0, 0), written);
  // Searching backwards from position 0 can only match at the very start, so this tests the prefix
  // without scanning the file.
  EXPECT_EQ(0u, written.rfind("BM", 0));
  EXPECT_FALSE(FileExists(out.PathOf("sheet.jpg").c_str()));
}

TEST_F(SaveSheetTest, JpegGetsTheQualityAndProgressiveSettings) {
  struct Row {
    const char* label;
    uint16_t quality;
    uint16_t progress;
    int frame;
  };
  // 0x8000 has a zero low byte, so a setting narrowed to eight bits on its way to the writer would
  // come out as baseline and fail the third row.
  const Row rows[] = {
      {"quality 85, baseline", 85, 0, kBaselineFrame},
      {"quality 30, progressive", 30, 1, kProgressiveFrame},
      {"quality 100, any non-zero Progress is progressive", 100, 0x8000, kProgressiveFrame},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    AppSettings.JPEGQuality = row.quality;
    AppSettings.Progress = row.progress;
    std::vector<MessageBoxSeen> boxes;
    // Each row writes sheet.jpg again. No question appears for the existing file because SetUp
    // left the confirmation flag off.
    EXPECT_EQ(1, Save(IDOK, boxes));
    EXPECT_TRUE(boxes.empty());
    const std::string written = ReadWholeFile(out.PathOf("sheet.jpg"));
    EXPECT_EQ(row.frame, FrameMarker(written));
    EXPECT_EQ(Reference("ref.jpg", false, row.quality, row.progress != 0), written);
    // Another quality gives another file, so the equality above says the quality arrived.
    EXPECT_NE(Reference("other.jpg", false, row.quality == 30 ? 31 : 30, row.progress != 0),
              written);
  }
}

TEST_F(SaveSheetTest, OverwriteQuestionAnsweredNoWritesNothingAndWarnsNot) {
  struct Row {
    const char* label;
    bool folderRun;
  };
  const Row rows[] = {{"file run", false}, {"folder run, warnings on", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    AppSettings.OptionFlags = ConfirmOverwrite;
    FolderRun = row.folderRun;
    AppSettings.Dir_Flag = 1;
    SerialNumber = 4;
    // In the folder run the serial number is appended, with Dir_Col 0 adding no padding:
    // sheet4.jpg. The file run has the same Dir_Flag and SerialNumber but still uses the plain
    // name.
    const std::string target = out.PathOf(row.folderRun ? "sheet4.jpg" : "sheet.jpg");
    ASSERT_TRUE(WriteWholeFile(target, kMarker));

    std::vector<MessageBoxSeen> boxes;
    EXPECT_EQ(0, Save(IDNO, boxes));
    ASSERT_EQ(1u, boxes.size()) << "the question, and no warning after it";
    EXPECT_OVERWRITE_QUESTION(boxes[0], preview.hwnd);
    EXPECT_TRUE(boxes[0].probesEnabled[kSecondProbe])
        << "not task-modal: the main dialog stays enabled";
    EXPECT_EQ(kMarker, ReadWholeFile(target));
    EXPECT_TRUE(IsWindowEnabled(preview.hwnd));
  }
}

TEST_F(SaveSheetTest, OverwriteQuestionAnsweredYesReplacesTheFile) {
  // QuietFolderErrors silences failure warnings in a folder run, but it must not stand in for the
  // user's consent to overwrite.
  AppSettings.OptionFlags = ConfirmOverwrite | QuietFolderErrors;
  FolderRun = 1;
  AppSettings.Dir_Flag = 1;
  // Two digits turn serial number 3 into 03, which gives the name sheet03.jpg used below.
  AppSettings.Dir_Col = 2;
  SerialNumber = 3;
  ASSERT_TRUE(WriteWholeFile(out.PathOf("sheet03.jpg"), kMarker));

  std::vector<MessageBoxSeen> boxes;
  EXPECT_EQ(1, Save(IDYES, boxes));
  ASSERT_EQ(1u, boxes.size()) << "asked in a quiet folder run too";
  EXPECT_OVERWRITE_QUESTION(boxes[0], preview.hwnd);
  EXPECT_EQ(Reference("ref.jpg", false, 85, 0), ReadWholeFile(out.PathOf("sheet03.jpg")));
}

TEST_F(SaveSheetTest, WithoutConfirmationAnExistingFileIsReplacedSilently) {
  ChooseBmp(true);
  ASSERT_TRUE(WriteWholeFile(out.PathOf("sheet.bmp"), kMarker));
  std::vector<MessageBoxSeen> boxes;
  // The prepared answer is No, so an unwanted question would also make the save return 0 and leave
  // the old file in place.
  EXPECT_EQ(1, Save(IDNO, boxes));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Reference("ref.bmp", true, 0, 0), ReadWholeFile(out.PathOf("sheet.bmp")));
}

TEST_F(SaveSheetTest, ConfirmationWithoutAnExistingFileAsksNothing) {
  AppSettings.OptionFlags = ConfirmOverwrite;
  std::vector<MessageBoxSeen> boxes;
  EXPECT_EQ(1, Save(IDNO, boxes));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Reference("ref.jpg", false, 85, 0), ReadWholeFile(out.PathOf("sheet.jpg")));
}

// A question that cannot be shown is no consent: nothing is overwritten.
TEST_F(SaveSheetTest, QuestionThatCannotBeShownOverwritesNothing) {
  AppSettings.OptionFlags = ConfirmOverwrite;
  ASSERT_TRUE(WriteWholeFile(out.PathOf("sheet.jpg"), kMarker));
  // Creating a window and destroying it at once gives a handle that no longer names a window.
  // MessageBox fails with such an owner and returns 0, which is not IDYES.
  HWND gone = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  // The answer would be Yes if a box did appear, so the unchanged file shows that consent was not
  // assumed.
  MessageBoxAnswerer answerer(IDYES);
  EXPECT_EQ(0, SaveSheet(mainDialog, gone));
  EXPECT_TRUE(answerer.Stop().empty());
  EXPECT_EQ(kMarker, ReadWholeFile(out.PathOf("sheet.jpg")));
}

// A folder of the output name counts as existing; once the user says Yes, the writer cannot
// replace a folder and the failure is reported.
TEST_F(SaveSheetTest, FolderOfTheOutputNameIsAskedAboutThenFailsToSave) {
  AppSettings.OptionFlags = ConfirmOverwrite;
  ASSERT_TRUE(out.MakeFolder("sheet.jpg"));
  std::vector<MessageBoxSeen> boxes;
  EXPECT_EQ(0, Save(IDYES, boxes));
  // Both boxes must exist before they are indexed; the question has to come first and the warning
  // second.
  ASSERT_EQ(2u, boxes.size());
  EXPECT_OVERWRITE_QUESTION(boxes[0], preview.hwnd);
  EXPECT_SAVE_FAILED_WARNING(boxes[1]);
}

TEST_F(SaveSheetTest, FailedWriteWarnsUnlessAQuietFolderRun) {
  struct Row {
    const char* label;
    bool folderRun;
    uint16_t flags;
    bool bmp;
    bool warned;
  };
  const Row rows[] = {
      {"file run, JPEG", false, 0, false, true},
      {"file run, BMP", false, 0, true, true},
      {"file run ignores QuietFolderErrors", false, QuietFolderErrors, false, true},
      {"folder run with warnings", true, ConfirmOverwrite, false, true},
      {"quiet folder run, JPEG", true, QuietFolderErrors, false, false},
      {"quiet folder run, BMP", true, QuietFolderErrors | ConfirmOverwrite, true, false},
  };
  // The folder is never created, so both writers fail. The check at the end of the loop confirms
  // that SaveSheet does not create it either. ConfirmOverwrite brings no question in these rows,
  // since there is no file to replace.
  const std::string missing = out.PathOf("no such folder");
  SetField(IDC_MAIN_OUTPUT_FOLDER, missing);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FolderRun = row.folderRun;
    AppSettings.OptionFlags = row.flags;
    AppSettings.Dir_Flag = 1;
    ChooseBmp(row.bmp);
    std::vector<MessageBoxSeen> boxes;
    EXPECT_EQ(0, Save(IDOK, boxes));
    if (row.warned) {
      ASSERT_EQ(1u, boxes.size());
      EXPECT_SAVE_FAILED_WARNING(boxes[0]);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_FALSE(FileExists(missing.c_str()));
  }
}

TEST_F(SaveSheetTest, WorkerWarningIsSilentOnlyInQuietFolderRuns) {
  const char kText[] = "DirectShow error 0x80004005";
  struct Row {
    uint8_t folderRun;
    uint16_t flags;
    bool shown;
  };
  // The third row turns on all the other flag bits, so it would fail if some flag besides
  // QuietFolderErrors silenced the warning.
  const Row rows[] = {{0, 0, true},
                      {0, QuietFolderErrors, true},
                      {1, 0xFFFF & ~QuietFolderErrors, true},
                      {1, QuietFolderErrors, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "FolderRun " << int(row.folderRun) << " flags " << row.flags);
    FolderRun = row.folderRun;
    AppSettings.OptionFlags = row.flags;
    MessageBoxAnswerer answerer(IDOK, {preview.hwnd});
    // A suppressed warning returns 0, which a caller can tell from the IDOK of a box that was
    // shown and answered.
    EXPECT_EQ(row.shown ? IDOK : 0, WorkerWarning(kText));
    const std::vector<MessageBoxSeen> boxes = answerer.Stop();
    ASSERT_EQ(row.shown ? 1u : 0u, boxes.size());
    if (row.shown) {
      EXPECT_EQ(kText, boxes[0].text);
      EXPECT_EQ(nullptr, boxes[0].owner);
      EXPECT_FALSE(boxes[0].probesEnabled[kOwnThreadProbe]);
    }
  }
}

// The bracketed parts are the movie's extension and its size in whole units, rounded down: 3000 /
// 1024 gives 2KB, 500 bytes give 0KB, and 2 << 20 is exactly 2MB. The names are added as b, A, c,
// yet QueueIndex 0 means A, so the index counts in the sorted list, where case does not matter.
TEST_F(SaveSheetTest, FolderRunNamesTheSheetAfterTheQueuedMovie) {
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("b.avi"), 3000));
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("A.avi"), 2 << 20));
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("c.avi"), 500));
  FillBatchQueue({"b.avi", "A.avi", "c.avi"});
  SetField(IDC_MAIN_INPUT_PATH, movies.path);
  FolderRun = 1;
  AppSettings.Dir_Flag = 0;
  AppSettings.Dir_ExFlag = 1;
  const char* const expected[] = {"A[avi][2MB].jpg", "b[avi][2KB].jpg", "c[avi][0KB].jpg"};
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(expected[index]);
    QueueIndex = index;
    std::vector<MessageBoxSeen> boxes;
    EXPECT_EQ(1, Save(IDOK, boxes));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Reference("ref.jpg", false, 85, 0), ReadWholeFile(out.PathOf(expected[index])));
  }
}

// Fields longer than a default text buffer arrive whole (the path stays below MAX_PATH).
TEST_F(SaveSheetTest, LongFolderAndImageNamesAreReadWhole) {
  // Below the test folder come 70 + 1 + 100 + 4 = 175 characters for folder, separator, name and
  // extension, leaving the rest of MAX_PATH (260) for the test folder's own path.
  const std::string folder(70, 'f');
  const std::string name(100, 'n');
  ASSERT_TRUE(out.MakeFolder(folder));
  SetField(IDC_MAIN_OUTPUT_FOLDER, out.PathOf(folder));
  SetField(IDC_MAIN_IMAGE_NAME, name);
  std::vector<MessageBoxSeen> boxes;
  EXPECT_EQ(1, Save(IDOK, boxes));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(FileExists(out.PathOf(folder + "\\" + name + ".jpg").c_str()));
}

// A digit count far past what a file name can hold: the name is built in full, the writer
// refuses it and the user is told; no shortened name is ever written.
TEST_F(SaveSheetTest, SerialTooLongForAFileNameFailsWithTheWarning) {
  FolderRun = 1;
  AppSettings.Dir_Flag = 1;
  // Serial number 12 becomes 298 zeros followed by 12, longer than the 255 characters that Windows
  // file systems commonly allow in one name.
  AppSettings.Dir_Col = 300;
  SerialNumber = 12;
  std::vector<MessageBoxSeen> boxes;
  EXPECT_EQ(0, Save(IDOK, boxes));
  ASSERT_EQ(1u, boxes.size());
  EXPECT_SAVE_FAILED_WARNING(boxes[0]);
  WIN32_FIND_DATAA entry;
  // Searches for any JPEG, because a shortened name could not be predicted.
  HANDLE search = FindFirstFileA(out.PathOf("*.jpg").c_str(), &entry);
  // The message is only evaluated when the check fails, that is when a file was found and entry
  // has been filled in.
  EXPECT_EQ(INVALID_HANDLE_VALUE, search) << entry.cFileName;
  if (search != INVALID_HANDLE_VALUE)
    FindClose(search);
}

// Messages that reach windows of this thread from another thread's SendMessage.
class CrossThreadSends {
 public:
  // The instance is published before the hook is installed, so Record can already find it at the
  // first message. The hook covers just the calling thread, so the object must be created on the
  // thread that owns the windows.
  CrossThreadSends() {
    current_ = this;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId());
  }
  // The hook goes first and the pointer second, the reverse of the constructor. There is one
  // static pointer, so two instances must not be alive at the same time.
  ~CrossThreadSends() {
    UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  // A copy would remove the same hook a second time when it is destroyed.
  CrossThreadSends(const CrossThreadSends&) = delete;
  CrossThreadSends& operator=(const CrossThreadSends&) = delete;

  bool Ready() const { return hook_ != nullptr; }
  bool Saw(HWND window, UINT message) const {
    return std::find(seen_.begin(), seen_.end(), std::make_pair(window, message)) != seen_.end();
  }

 private:
  // A hook callback gets no user pointer, so it reaches the object through current_.
  // InSendMessageEx reports ISMEX_SEND only for a message sent from another thread, which keeps
  // this thread's own SetField and ChooseBmp calls out of the list. The callback runs on the
  // hooked thread, the same one that later calls Saw, so seen_ needs no lock.
  static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && current_ && (InSendMessageEx(nullptr) & ISMEX_SEND))
      current_->seen_.emplace_back(call->hwnd, call->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static CrossThreadSends* current_;
  HHOOK hook_ = nullptr;
  std::vector<std::pair<HWND, UINT>> seen_;
};

CrossThreadSends* CrossThreadSends::current_ = nullptr;

// What SaveSheet returned on a worker thread, and the boxes it showed there.
struct WorkerOutcome {
  // SaveSheet's results here are 0 and 1, so -1 marks a worker that never got a result.
  int saved = -1;
  std::vector<MessageBoxSeen> boxes;
  HWND workerProbe = nullptr;
};

// Runs SaveSheet on a second thread, as the capture worker does, while this thread pumps
// messages so that the worker's window calls are carried out. The worker owns a probe window
// of its own, which a task-modal box of the worker disables.
WorkerOutcome SaveOnWorkerThread(const Dialog& mainDialog, HWND preview, int answer) {
  WorkerOutcome outcome;
  // A manual-reset event, initially unset. It stays signalled once the worker sets it.
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread worker([&] {
    // A window belongs to the thread that creates it. The probe is made inside the worker so that
    // MB_TASKMODAL there has a window to disable, and it is destroyed there because DestroyWindow
    // works only on the owning thread.
    HWND probe = CreateWindowExA(0, "STATIC", "worker probe", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    outcome.workerProbe = probe;
    MessageBoxAnswerer answerer(answer, {probe, preview});
    outcome.saved = SaveSheet(mainDialog, preview);
    outcome.boxes = answerer.Stop();
    DestroyWindow(probe);
    // Set last, after the results are stored and the probe is gone.
    SetEvent(done);
  });
  // The wait ends either with the event or with input for this thread, sent messages included.
  // Simply joining here would deadlock: the worker's SendMessage to a control waits until this
  // thread handles it, while this thread would be waiting for the worker.
  while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
    PumpMessages();
  // The event is set from inside the lambda, so the thread may still be finishing. After the join
  // nothing refers to outcome or done any more, and the handle can be closed.
  worker.join();
  CloseHandle(done);
  return outcome;
}

TEST_F(SaveSheetTest, OnAWorkerThreadTheFieldsAndQueueAreReadThroughTheirWindows) {
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("b.avi"), 3000));
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("A.avi"), 2 << 20));
  ASSERT_TRUE(MakeFileOfSize(movies.PathOf("c.avi"), 500));
  FillBatchQueue({"b.avi", "A.avi", "c.avi"});
  SetField(IDC_MAIN_INPUT_PATH, movies.path);
  ChooseBmp(true);
  FolderRun = 1;
  AppSettings.OptionFlags = ConfirmOverwrite;
  AppSettings.Dir_ExFlag = 1;
  QueueIndex = 1;

  CrossThreadSends sends;
  ASSERT_TRUE(sends.Ready());
  // The confirmation flag is on, but b[avi][2KB].bmp does not exist yet, so no box is expected in
  // this first run.
  WorkerOutcome first = SaveOnWorkerThread(mainDialog, preview.hwnd, IDOK);
  EXPECT_EQ(1, first.saved);
  EXPECT_TRUE(first.boxes.empty());
  EXPECT_EQ(Reference("ref.bmp", true, 0, 0), ReadWholeFile(out.PathOf("b[avi][2KB].bmp")));
  // Seeing WM_GETTEXT arrive from another thread shows that the texts are read from the controls
  // at save time and not from a copy held elsewhere.
  for (int id : {IDC_MAIN_OUTPUT_FOLDER, IDC_MAIN_IMAGE_NAME, IDC_MAIN_INPUT_PATH}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(sends.Saw(GetDlgItem(mainDialog.hwnd, id), WM_GETTEXT));
  }
  EXPECT_TRUE(sends.Saw(GetDlgItem(mainDialog.hwnd, IDC_MAIN_BMP), BM_GETCHECK));
  EXPECT_TRUE(sends.Saw(BatchQueue.hwnd, LB_GETTEXT));

  // Again: the question is the worker's, owned by the preview window of this thread.
  ASSERT_TRUE(WriteWholeFile(out.PathOf("b[avi][2KB].bmp"), kMarker));
  WorkerOutcome declined = SaveOnWorkerThread(mainDialog, preview.hwnd, IDNO);
  EXPECT_EQ(0, declined.saved);
  ASSERT_EQ(1u, declined.boxes.size());
  EXPECT_OVERWRITE_QUESTION(declined.boxes[0], preview.hwnd);
  // The owner belongs to this thread, but the box must have been shown by the worker.
  EXPECT_NE(GetCurrentThreadId(), declined.boxes[0].threadId);
  EXPECT_EQ(kMarker, ReadWholeFile(out.PathOf("b[avi][2KB].bmp")));

  // A failed write warns from the worker: task-modal there, while the preview stays usable.
  SetField(IDC_MAIN_OUTPUT_FOLDER, out.PathOf("missing"));
  WorkerOutcome failed = SaveOnWorkerThread(mainDialog, preview.hwnd, IDOK);
  EXPECT_EQ(0, failed.saved);
  ASSERT_EQ(1u, failed.boxes.size());
  EXPECT_SAVE_FAILED_WARNING(failed.boxes[0]);
  // In this answerer the second probe is the preview window. MB_TASKMODAL disables only windows of
  // the thread that shows the box, and with no owner given nothing else disables the preview.
  EXPECT_TRUE(failed.boxes[0].probesEnabled[kSecondProbe]) << "the preview window stays usable";
  EXPECT_NE(GetCurrentThreadId(), failed.boxes[0].threadId);
}

}  // namespace
