#include "base/TextBuffer.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Characters whose second byte was a backslash (0x5C) or a vertical bar (0x7C) in code page
// 932; in UTF-8 (three bytes each, as are Hangul syllables; emoji take four) no byte but the
// first of a character is ever ASCII.
#define SO "ソ"
#define HYOU "表"
#define NOU "能"
#define YO "予"
#define PO "ポ"
#define SOFUTO SO "フト"  // ソフト
#define KI "機"
#define HANGUK "한국"  // two Hangul syllables, six bytes
#define CLAPPER "🎬"    // four bytes

constexpr char kWarningText[] =
    "\\ / : , ; * ? \" < > |\n"
    // はファイル名に使用できません
    "はファイル名に使用できません";
// ファイル名エラー
constexpr char kWarningCaption[] = "ファイル名エラー";

// Capacity classes

TEST(TextBufferCapacity, DefaultIs63WithA64ByteArray) {
  TextBuffer text;
  EXPECT_EQ(63, text.Capacity());
  EXPECT_EQ(64, text.Size());
  EXPECT_EQ(0, text.Length());
  EXPECT_STREQ("", text.Chars());
  // Index Capacity() is the extra byte that Size() counts; it stays NUL.
  EXPECT_EQ('\0', text.Chars()[text.Capacity()]);
}

// A constructor request is rounded up to 63, 127, 255 or 511, and above 511 it is taken as it is:
// 64 gives 127, but 512 stays 512. Zero and negative requests give 63.
TEST(TextBufferCapacity, ConstructionLadder) {
  struct Row {
    int requested;
    int capacity;
  };
  const Row rows[] = {{-5, 63},   {0, 63},      {63, 63},     {64, 127},   {127, 127},
                      {128, 255}, {255, 255},   {256, 511},   {511, 511},  {512, 512},
                      {600, 600}, {1023, 1023}, {2047, 2047}, {5000, 5000}};
  for (const Row& row : rows) {
    SCOPED_TRACE("requested " + std::to_string(row.requested));
    TextBuffer text(row.requested);
    EXPECT_EQ(row.capacity, text.Capacity());
    EXPECT_EQ(row.capacity + 1, text.Size());
    EXPECT_STREQ("", text.Chars());
    EXPECT_EQ('\0', text.Chars()[row.capacity]);
  }
}

// Growth has two more steps than construction, 1023 and 2047, and takes requests as they are only
// above those. So 600 gives 1023 here but 600 in the constructor. A request that the present
// capacity already covers, such as -1, changes nothing.
TEST(TextBufferCapacity, GrowthLadderKeepsTheText) {
  struct Row {
    int requested;
    int capacity;
  };
  const Row rows[] = {{-1, 63},     {63, 63},     {64, 127},   {127, 127},   {128, 255},
                      {300, 511},   {512, 1023},  {600, 1023}, {1023, 1023}, {1024, 2047},
                      {2047, 2047}, {2048, 2048}, {5000, 5000}};
  const char kText[] = "C:\\" SOFUTO "\\" HYOU ".avi";
  for (const Row& row : rows) {
    SCOPED_TRACE("reserve " + std::to_string(row.requested));
    TextBuffer text;
    text.Assign(kText);
    text.Reserve(row.requested);
    EXPECT_EQ(row.capacity, text.Capacity());
    EXPECT_STREQ(kText, text.Chars());
    EXPECT_EQ('\0', text.Chars()[row.capacity]);
  }
}

TEST(TextBufferCapacity, ReserveNeverShrinksAndSuccessiveGrowthsFollowTheLadder) {
  TextBuffer text(511);
  text.Assign("abc");
  text.Reserve(100);
  EXPECT_EQ(511, text.Capacity());

  // Each growth goes straight to the class of its own request and does not double step by step:
  // from 127, a request for 500 leads to 511.
  TextBuffer grown;
  grown.Assign("x");
  grown.Reserve(100);
  EXPECT_EQ(127, grown.Capacity());
  grown.Reserve(500);  // the module path request
  EXPECT_EQ(511, grown.Capacity());
  grown.Reserve(1500);
  EXPECT_EQ(2047, grown.Capacity());
  EXPECT_STREQ("x", grown.Chars());
}

// The class is chosen by the length of the resulting text: 100 bytes lead to 127, and 100 + 200 =
// 300 bytes lead to 511.
TEST(TextBufferCapacity, AssignAndAppendGrowByTheTextLength) {
  TextBuffer text;
  std::string longText(100, 'a');
  text.Assign(longText.c_str());
  EXPECT_EQ(127, text.Capacity());
  EXPECT_EQ(100, text.Length());

  std::string more(200, 'b');
  text.Append(more.c_str());
  EXPECT_EQ(511, text.Capacity());
  EXPECT_EQ(longText + more, text.Chars());

  // Assigning a shorter text keeps the capacity.
  text.Assign("short");
  EXPECT_EQ(511, text.Capacity());
  EXPECT_STREQ("short", text.Chars());
}

TEST(TextBufferCapacity, TextOfExactlyTheCapacityFits) {
  TextBuffer text;
  std::string full(63, 'z');
  text.Assign(full.c_str());
  EXPECT_EQ(63, text.Capacity());
  EXPECT_EQ(full, text.Chars());
  // The 63 bytes filled the array up to its NUL, so one more byte makes 64 and needs the next
  // class, 127.
  text.Append("!");
  EXPECT_EQ(127, text.Capacity());
  EXPECT_EQ(full + "!", text.Chars());
}

// Release, Clear, SetChar, own-text sources

TEST(TextBufferRelease, SafeTwiceAndTheBufferStaysUsable) {
  TextBuffer text;
  text.Assign("movie.avi");
  text.Release();
  // After Release the text pointer is null, not an empty text as after Clear, so Chars() must not
  // be read as a string until the next Assign.
  EXPECT_EQ(nullptr, text.Chars());
  EXPECT_EQ(0, text.Capacity());
  EXPECT_EQ(0, text.Size());
  EXPECT_EQ(0, text.Length());
  text.Release();
  EXPECT_EQ(nullptr, text.Chars());

  // Queries and edits on a released buffer neither crash nor find anything.
  text.Clear();
  text.SetChar(0, 'x');
  text.CutToFolder();
  text.StripQuotes();
  EXPECT_EQ(-1, text.IndexOf(0, 'a'));
  EXPECT_EQ(-1, text.LastIndexOf('a'));
  EXPECT_EQ(1, text.CheckFileNameChars(0));
  TextBuffer part;
  part.Assign("old");
  text.GetFileNamePart(part);
  EXPECT_STREQ("", part.Chars());

  // A released buffer gets a new array from the growth classes.
  text.Assign("");
  ASSERT_NE(nullptr, text.Chars());
  // Growing from capacity 0 gives 127 even for an empty text, not the 63 of a newly constructed
  // buffer.
  EXPECT_EQ(127, text.Capacity());
  EXPECT_STREQ("", text.Chars());
  text.Append("again");
  EXPECT_STREQ("again", text.Chars());
}

TEST(TextBufferEdit, ClearKeepsCapacity) {
  TextBuffer text(255);
  text.Assign("abc");
  text.Clear();
  EXPECT_STREQ("", text.Chars());
  EXPECT_EQ(255, text.Capacity());
}

TEST(TextBufferEdit, SetCharWritesOnlyBelowTheCapacity) {
  TextBuffer text;
  text.Assign("abc");
  // Index 63 belongs to the closing NUL, so the writable range is 0 to 62. Writes outside it are
  // ignored.
  text.SetChar(text.Capacity(), 'x');
  EXPECT_EQ('\0', text.Chars()[text.Capacity()]);
  text.SetChar(-1, 'x');
  EXPECT_STREQ("abc", text.Chars());
  // This byte lies behind the NUL that ends abc, so only the array shows it and the text is
  // unchanged.
  text.SetChar(text.Capacity() - 1, 'y');
  EXPECT_EQ('y', text.Chars()[text.Capacity() - 1]);
  text.SetChar(1, '\0');
  EXPECT_STREQ("a", text.Chars());
}

TEST(TextBufferEdit, AppendOfItsOwnTextSurvivesGrowth) {
  TextBuffer text;
  std::string half(40, 'q');
  text.Assign(half.c_str());
  text.Append(text.Chars());  // 80 bytes: the array moves while the source lies in it
  EXPECT_EQ(127, text.Capacity());
  EXPECT_EQ(half + half, text.Chars());

  text.Assign("C:\\" SOFUTO);
  // Nothing grows here: 9 + 6 = 15 bytes fit in 127. The copy overwrites the very NUL that ends
  // its source, so the source's length has to be taken before the first byte is written.
  text.Append(text.Chars() + 3);
  EXPECT_STREQ("C:\\" SOFUTO SOFUTO, text.Chars());
}

TEST(TextBufferEdit, AssignOfPartOfItsOwnText) {
  TextBuffer text;
  text.Assign("C:\\Movies\\clip.avi");
  // Offset 10 is the c of clip. The source lies in the array being written, so the old text must
  // not be cleared or freed before it is copied.
  text.Assign(text.Chars() + 10);
  EXPECT_STREQ("clip.avi", text.Chars());
}

// Into the default 63 bytes, never growing, and never ending inside a character.
TEST(TextBufferEdit, AssignWithinCapacityEndsOnAWholeCharacter) {
  struct Row {
    const char* label;
    std::string text;
    size_t kept;
  };
  std::string days;      // 30 x 3 bytes
  std::string clappers;  // 20 x 4 bytes
  for (int i = 0; i < 30; ++i)
    days += "日";
  for (int i = 0; i < 20; ++i)
    clappers += CLAPPER;
  const Row rows[] = {
      {"fits", "C:\\" HANGUK, 9},
      {"exactly the capacity", std::string(63, 'a'), 63},
      {"cut between characters", days, 63},
      {"cut after two bytes of three", "a" + days, 61},
      {"cut after one byte of three", "ab" + days, 62},
      {"cut after one byte of four", "ab" + clappers, 62},
      {"cut after three bytes of four", clappers, 60},
      {"a NUL counts as a byte", std::string("a\0b", 3), 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TextBuffer text;
    EXPECT_EQ(static_cast<int>(row.kept),
              text.AssignWithinCapacity(row.text.data(), static_cast<int>(row.text.size())));
    EXPECT_EQ(63, text.Capacity());
    EXPECT_EQ(0, std::memcmp(row.text.data(), text.Chars(), row.kept));
    EXPECT_EQ('\0', text.Chars()[row.kept]);
  }
  TextBuffer released;
  released.Release();
  EXPECT_EQ(0, released.AssignWithinCapacity("abc", 3));
  EXPECT_EQ(nullptr, released.Chars());
}

TEST(TextBufferEdit, CompareIgnoreCase) {
  TextBuffer text;
  text.Assign("AVI");
  EXPECT_EQ(0, text.CompareIgnoreCase("avi"));
  EXPECT_EQ(0, text.CompareIgnoreCase("Avi"));
  EXPECT_LT(text.CompareIgnoreCase("wmv"), 0);
  EXPECT_GT(text.CompareIgnoreCase("asf"), 0);
  EXPECT_NE(0, text.CompareIgnoreCase("avi2"));
  text.Assign(HYOU);
  EXPECT_EQ(0, text.CompareIgnoreCase(HYOU));
  // The two characters share the trail byte 0x5C and differ only in their lead bytes.
  EXPECT_NE(0, text.CompareIgnoreCase(NOU));
}

// CopyRange

TEST(TextBufferCopyRange, Counts) {
  struct Row {
    const char* label;
    int start;
    int count;
    const char* expected;
  };
  // A count of -1 means up to the end, while another negative count gives an empty text. A
  // negative start counts as 0 and does not shorten the count, so -4 with 2 gives ab.
  const Row rows[] = {
      {"to the end", 3, -1, "defgh"},
      {"count past the end", 5, 100, "fgh"},
      {"count zero", 2, 0, ""},
      {"middle", 1, 3, "bcd"},
      {"whole", 0, 8, "abcdefgh"},
      {"start at the end", 8, -1, ""},
      // A start or count outside the text must not read or write past either array.
      {"start past the end", 20, 5, ""},
      {"negative start", -4, 2, "ab"},
      {"negative count", 2, -7, ""},
  };
  TextBuffer source;
  source.Assign("abcdefgh");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TextBuffer destination;
    destination.Assign("previous");
    source.CopyRange(destination, row.start, row.count);
    EXPECT_STREQ(row.expected, destination.Chars());
  }
  EXPECT_STREQ("abcdefgh", source.Chars());
}

TEST(TextBufferCopyRange, GrowsTheDestinationByTheGrowthClasses) {
  std::string text(300, 'm');
  TextBuffer source(511);
  source.Assign(text.c_str());
  TextBuffer destination;
  source.CopyRange(destination, 0, -1);
  EXPECT_EQ(511, destination.Capacity());
  EXPECT_EQ(text, destination.Chars());

  TextBuffer small;
  // Growth goes by the bytes copied, not by the source's 300: 63 bytes still fit the default
  // array.
  source.CopyRange(small, 10, 63);
  EXPECT_EQ(63, small.Capacity());
  EXPECT_EQ(std::string(63, 'm'), small.Chars());
}

TEST(TextBufferCopyRange, IntoItself) {
  TextBuffer text;
  text.Assign("C:\\Movies\\clip.avi");
  text.CopyRange(text, 10, 4);
  EXPECT_STREQ("clip", text.Chars());
}

// Character-wise search

TEST(TextBufferSearch, TrailBytesAreNeverFound) {
  struct Row {
    const char* label;
    const char* text;
    char byte;
    int first;
    int last;
  };
  const Row rows[] = {
      {"so backslash", SO, '\\', -1, -1},
      {"hyou then backslash", HYOU "\\", '\\', 3, 3},
      {"path", "C:\\" SOFUTO "\\" HYOU ".avi", '\\', 2, 12},
      {"po bar", PO "|" PO, '|', 3, 3},
      {"po alone", "a" PO "b", '|', -1, -1},
      {"hangul path", "C:\\" HANGUK "\\" HANGUK ".avi", '\\', 2, 9},
      {"emoji backslash", CLAPPER "\\" CLAPPER "\\", '\\', 4, 9},
      {"emoji period", SO CLAPPER ".x", '.', 7, 7},
      {"ascii", "a\\b\\c", '\\', 1, 3},
      {"period", NOU ".x.y", '.', 3, 5},
      {"no match", "abc", 'z', -1, -1},
      {"nul", "abc", '\0', -1, -1},
      // A first byte of three just before the end must not carry the walk past the terminating
      // NUL.
      {"cut character", "a\\\xE3", '\\', 1, 1},
      {"cut emoji", "a\\\xF0\x9F", '\\', 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TextBuffer text;
    text.Assign(row.text);
    EXPECT_EQ(row.first, text.IndexOf(0, row.byte));
    EXPECT_EQ(row.last, text.LastIndexOf(row.byte));
  }
}

TEST(TextBufferSearch, IndexOfFromAStartGivesOffsetsFromTheBeginning) {
  TextBuffer text;
  text.Assign("a\\" HYOU "\\" SO "\\b");  // backslashes at 1, 5 and 9
  EXPECT_EQ(1, text.IndexOf(0, '\\'));
  EXPECT_EQ(1, text.IndexOf(1, '\\'));
  EXPECT_EQ(5, text.IndexOf(2, '\\'));
  EXPECT_EQ(9, text.IndexOf(6, '\\'));
  EXPECT_EQ(-1, text.IndexOf(10, '\\'));
  EXPECT_EQ(-1, text.IndexOf(11, '\\'));  // at the end
  EXPECT_EQ(-1, text.IndexOf(50, '\\'));
  EXPECT_EQ(-1, text.IndexOf(-1, '\\'));
}

// Path operations

struct PathRow {
  const char* label;
  const char* path;
  const char* fileName;
  const char* folder;
  const char* extension;
  const char* title;
};

const PathRow kPathRows[] = {
    {"kanji path", "C:\\" SOFUTO "\\" HYOU ".avi", HYOU ".avi", "C:\\" SOFUTO, "avi", HYOU},
    {"plain path", "C:\\Movies\\clip.avi", "clip.avi", "C:\\Movies", "avi", "clip"},
    {"period in folder", "C:\\My.Movies\\clip", "clip", "C:\\My.Movies", "Movies\\clip", "clip"},
    {"drive root", "C:\\clip.avi", "clip.avi", "C:", "avi", "clip"},
    {"both separators", "a/b\\c/d", "c/d", "a/b", "", "c/d"},
    {"slashes only", "dir/sub/" NOU ".mpg", NOU ".mpg", "dir/sub", "mpg", NOU},
    {"trail bytes only", "D:\\" PO "\\" SO, SO, "D:\\" PO, "", SO},
    {"trail byte before the name", "E:\\" YO "\\" KI NOU ".wmv", KI NOU ".wmv", "E:\\" YO, "wmv",
     KI NOU},
    {"no separator", "clip.avi", "clip.avi", "", "avi", "clip"},
    {"no separator, kanji", HYOU, HYOU, "", "", HYOU},
    {"name ends in a period", "C:\\" SO "\\name.", "name.", "C:\\" SO, "", "name"},
    {"two periods", "C:\\a.b.mpeg", "a.b.mpeg", "C:", "mpeg", "a.b"},
    {"unc", "\\\\server\\share\\" HYOU ".asf", HYOU ".asf", "\\\\server\\share", "asf", HYOU},
    {"trailing separator", "C:\\" SOFUTO "\\", "", "C:\\" SOFUTO, "", ""},
    {"empty", "", "", "", "", ""},
};

TEST(TextBufferPath, FileNameFolderExtensionTitle) {
  for (const PathRow& row : kPathRows) {
    SCOPED_TRACE(row.label);
    TextBuffer path(511);
    path.Assign(row.path);
    TextBuffer part;
    // Old text makes the empty results meaningful: an operation that left its destination
    // untouched would fail those rows.
    part.Assign("previous");

    path.GetFileNamePart(part);
    EXPECT_STREQ(row.fileName, part.Chars());
    path.GetExtension(part);
    EXPECT_STREQ(row.extension, part.Chars());
    path.GetTitle(part);
    EXPECT_STREQ(row.title, part.Chars());
    EXPECT_STREQ(row.path, path.Chars());

    // This one edits the path itself, so it comes after the three calls that only read it.
    path.CutToFolder();
    EXPECT_STREQ(row.folder, path.Chars());
  }
}

TEST(TextBufferPath, OperationsIntoTheSameBuffer) {
  TextBuffer text;
  text.Assign("C:\\" SOFUTO "\\" HYOU ".avi");
  text.GetFileNamePart(text);
  EXPECT_STREQ(HYOU ".avi", text.Chars());
  // Works on the file name that the call before left in the same buffer, not on the full path.
  text.GetTitle(text);
  EXPECT_STREQ(HYOU, text.Chars());

  text.Assign("C:\\" SOFUTO "\\" HYOU ".avi");
  text.GetExtension(text);
  EXPECT_STREQ("avi", text.Chars());
}

TEST(TextBufferPath, StripQuotes) {
  struct Row {
    const char* label;
    const char* text;
    const char* expected;
  };
  // A leading quote costs the text its first and last byte, but only from three bytes on: three
  // quotes become one, while two quotes or a single one stay.
  const Row rows[] = {
      {"quoted path", "\"C:\\" SOFUTO "\\" HYOU ".avi\"", "C:\\" SOFUTO "\\" HYOU ".avi"},
      {"one character", "\"a\"", "a"},
      {"three quotes", "\"\"\"", "\""},
      {"two quotes", "\"\"", "\"\""},
      {"one quote", "\"", "\""},
      {"empty", "", ""},
      {"not quoted", "C:\\a.avi", "C:\\a.avi"},
      {"closing quote only", "C:\\a.avi\"", "C:\\a.avi\""},
      // Only the first byte is tested; the last byte goes whatever it is.
      {"no closing quote", "\"C:\\a.avi", "C:\\a.av"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    TextBuffer text;
    text.Assign(row.text);
    text.StripQuotes();
    EXPECT_STREQ(row.expected, text.Chars());
  }
}

TEST(TextBufferPath, CheckFileNameCharsSilently) {
  struct Row {
    const char* text;
    int expected;
  };
  // 1 means the name can be used and 0 that it holds a forbidden character; the empty name passes.
  // SO followed by a backslash fails because of the second character alone.
  const Row rows[] = {
      {"sheet", 1},
      {"", 1},
      {"a\\b", 0},
      {"a/b", 0},
      {"a:b", 0},
      {"a,b", 0},
      {"a;b", 0},
      {"a*b", 0},
      {"a?b", 0},
      {"a\"b", 0},
      {"a<b", 0},
      {"a>b", 0},
      {"a|b", 0},
      {HYOU "示", 1},  // 表示: trail byte 0x5C
                       // only
      {SOFUTO PO NOU, 1},
      {PO "|", 0},
      {SO "\\", 0},
      {"sheet.jpg", 1},
      {"a b-c_d(1)[2]", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TextBuffer text;
    text.Assign(row.text);
    EXPECT_EQ(row.expected, text.CheckFileNameChars(0));
  }
}

// The forbidden-character warning box, watched on this thread: a CBT hook notes each dialog
// box when it is first activated, which can happen inside its initialisation, so the box is
// read from a thread timer that the box's own modal loop runs; then it is answered with OK.

struct SeenBox {
  std::string text;
  std::string caption;
  bool topmost;
  bool warningIcon;
  bool okOnly;
  bool threadWindowEnabled;  // a task-modal box without owner would disable it
  HWND owner;
};

// Create it on the thread that will open the box, before the call under test. The hook sees the
// box being activated and sets a timer, the box's modal loop runs the timer, and the timer reads
// the box and answers it, which lets the blocked call return. Only one watch may exist at a time,
// since the callbacks find it through current_.
class MessageBoxWatch {
 public:
  MessageBoxWatch() {
    // Made without WS_VISIBLE, so it stays off the screen; only its enabled state is of interest.
    witness_ = CreateWindowExA(0, "STATIC", "witness", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    // The module handle is null because the hook is for a thread of this process and its procedure
    // lies in this process too.
    hook_ = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    current_ = this;
  }
  ~MessageBoxWatch() {
    // Cleared first, so that a hook call or a timer arriving late finds no watch instead of one
    // being destroyed.
    current_ = nullptr;
    UnhookWindowsHookEx(hook_);
    DestroyWindow(witness_);
  }
  MessageBoxWatch(const MessageBoxWatch&) = delete;
  MessageBoxWatch& operator=(const MessageBoxWatch&) = delete;

  // Tests assert this before they provoke a box: without the hook nobody would answer it, and the
  // test would stay in its modal loop.
  bool Ready() const { return hook_ && witness_; }
  const std::vector<SeenBox>& Boxes() const { return boxes_; }

 private:
  static constexpr UINT kReadDelayMs = 20;

  static LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current_)
      current_->Activated(reinterpret_cast<HWND>(wParam));
    // The event is passed on and its result returned as it is, since a nonzero answer to
    // HCBT_ACTIVATE would keep the box from being activated.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static void CALLBACK ReadLater(HWND, UINT, UINT_PTR timer, DWORD) {
    // Windows timers repeat, so this one is stopped at its first tick. It has no window and is
    // known only by the id passed in.
    KillTimer(nullptr, timer);
    if (current_)
      current_->ReadPending();
  }

  // Asks each child for its icon; zero means it has none and the search goes on. FALSE ends
  // EnumChildWindows at the first icon, which is stored through the pointer in found.
  static BOOL CALLBACK FindIcon(HWND child, LPARAM found) {
    HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    if (icon) {
      *reinterpret_cast<HICON*>(found) = icon;
      return FALSE;
    }
    return TRUE;
  }

  void Activated(HWND box) {
    char className[32] = "";
    GetClassNameA(box, className, sizeof(className));
    // #32770 is the window class of dialog boxes, message boxes included. Other windows of the
    // thread are left alone.
    if (std::strcmp(className, "#32770") != 0)
      return;
    // A box can be activated more than once; noting it again would count one warning as two.
    for (HWND known : known_) {
      if (known == box)
        return;
    }
    known_.push_back(box);
    pending_.push_back(box);
    SetTimer(nullptr, 0, kReadDelayMs, ReadLater);
  }

  void ReadPending() {
    std::vector<HWND> boxes;
    // Taken out before the loop, because reading a box sends messages, and a box activated
    // meanwhile would add to pending_ while it is being walked.
    boxes.swap(pending_);
    for (HWND box : boxes) {
      // The box may have closed between its activation and the timer.
      if (IsWindow(box))
        Read(box);
    }
  }

  void Read(HWND box) {
    const int kMessageTextId = 0xFFFF;
    char text[512] = "";
    char caption[128] = "";
    GetDlgItemTextA(box, kMessageTextId, text, sizeof(text));
    GetWindowTextA(box, caption, sizeof(caption));
    HICON icon = nullptr;
    EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&icon));

    SeenBox seen;
    seen.text = text;
    seen.caption = caption;
    seen.topmost = (GetWindowLongPtrA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    // LoadIcon with a null instance returns the shared system icon, so comparing handles is
    // enough.
    seen.warningIcon = icon && icon == LoadIconA(nullptr, IDI_WARNING);
    // Each other standard set of buttons has at least one of these four ids; Abort, Retry, Ignore,
    // for instance, is caught by IDRETRY.
    seen.okOnly = GetDlgItem(box, IDOK) && !GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDYES) &&
                  !GetDlgItem(box, IDNO) && !GetDlgItem(box, IDRETRY);
    seen.threadWindowEnabled = IsWindowEnabled(witness_) != 0;
    seen.owner = GetWindow(box, GW_OWNER);
    boxes_.push_back(seen);
    // Posted rather than sent, so that this callback returns before the box handles the click on
    // OK and ends its loop.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  }

  // Hook and timer callbacks take no pointer of ours, so they reach the watch through this.
  static MessageBoxWatch* current_;
  HWND witness_ = nullptr;
  HHOOK hook_ = nullptr;
  // Never emptied while the watch lives, unlike pending_, which holds only boxes still waiting for
  // their timer.
  std::vector<HWND> known_;
  std::vector<HWND> pending_;
  std::vector<SeenBox> boxes_;
};

MessageBoxWatch* MessageBoxWatch::current_ = nullptr;

void ExpectForbiddenCharsWarning(const SeenBox& box) {
  EXPECT_EQ(kWarningText, box.text);
  EXPECT_EQ(kWarningCaption, box.caption);
  EXPECT_EQ(nullptr, box.owner);
  EXPECT_TRUE(box.okOnly) << "MB_OK: one OK button";
  EXPECT_TRUE(box.warningIcon) << "MB_ICONWARNING";
  // MB_SYSTEMMODAL: topmost, and unlike a task-modal box it leaves the thread's windows enabled.
  EXPECT_TRUE(box.topmost) << "MB_SYSTEMMODAL";
  EXPECT_TRUE(box.threadWindowEnabled) << "MB_SYSTEMMODAL, not MB_TASKMODAL";
}

TEST(TextBufferFileNameWarning, ShownOnceWithItsTextCaptionAndStyle) {
  struct Row {
    const char* label;
    const char* name;
  };
  const Row rows[] = {
      {"comma", "sheet,1"},
      {"several forbidden characters", "a\\b/c:d,e;f*g?h\"i<j>k|l"},
      {"bar after a katakana", SOFUTO "|"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A new watch for each row, so the count below covers this row's box alone.
    MessageBoxWatch watch;
    ASSERT_TRUE(watch.Ready());
    TextBuffer name;
    name.Assign(row.name);
    EXPECT_EQ(0, name.CheckFileNameChars(1));
    // One box for the whole name, however many forbidden characters it holds. The assertion also
    // guards the index in the next line.
    ASSERT_EQ(1u, watch.Boxes().size());
    ExpectForbiddenCharsWarning(watch.Boxes()[0]);
  }
}

TEST(TextBufferFileNameWarning, NoBoxForAGoodNameOrWithoutReport) {
  MessageBoxWatch watch;
  ASSERT_TRUE(watch.Ready());
  TextBuffer name;
  // The trail bytes in this name include both 0x5C and 0x7C, so a search by bytes would wrongly
  // raise the box.
  name.Assign(SOFUTO HYOU NOU PO);
  EXPECT_EQ(1, name.CheckFileNameChars(1));
  name.Assign("a,b");
  EXPECT_EQ(0, name.CheckFileNameChars(0));
  // No waiting is needed: a box would have held up the call until it was read, so the count is
  // final here.
  EXPECT_EQ(0u, watch.Boxes().size());
}

}  // namespace
