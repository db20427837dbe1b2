/*
 * Keeps a NUL-terminated text in an owned heap array and edits, searches and splits it, mostly for
 * file paths. Assign, Append and CopyRange grow the array through Reserve, then check for a null
 * array and cut the text to the capacity they got, because a failed allocation is not thrown. A
 * null array with capacity 0 is a valid state and reads as empty text. The path methods turn
 * offsets from LastIndexOf into a copy or a cut.
 */
#include "base/TextBuffer.h"
#include "base/ProgramText.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int kDefaultCapacity = 63;

// A request below `below` gets `capacity`; a request past the last class gets exactly itself.
struct CapacityClass {
  int below;
  int capacity;
};
constexpr CapacityClass kConstructionClasses[] = {{64, 63}, {128, 127}, {256, 255}, {512, 511}};
constexpr CapacityClass kGrowthClasses[] = {{128, 127},
                                            {256, 255},
                                            {512, 511},
                                            {1024, 1023},
                                            {2048, 2047}};

template <size_t N>
int ChooseCapacity(const CapacityClass (&classes)[N], int n) {
  // The first match wins, so the tables must ascend. With kGrowthClasses, 127 gets capacity 127,
  // 128 gets 255 and 2048 gets exactly 2048.
  for (const CapacityClass& c : classes) {
    if (n < c.below)
      return c.capacity;
  }
  return n;
}

// capacity + 1 bytes, empty text, last byte NUL; null when memory cannot be had.
char* NewArray(int capacity) {
  char* array = new (std::nothrow) char[static_cast<size_t>(capacity) + 1];
  if (array) {
    array[0] = '\0';
    // Ends the text even when a call fills all `capacity` bytes before it without a terminator.
    array[capacity] = '\0';
  }
  return array;
}

int TextLength(const char* text) {
  size_t length = std::strlen(text);
  return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

int Min(int a, int b) {
  return a < b ? a : b;
}

constexpr char kBackslash = '\\';
constexpr char kSlash = '/';
constexpr char kPeriod = '.';
constexpr char kDoubleQuote = '"';

// Refused in image names, the comma and semicolon included although the file system takes them.
constexpr char kForbiddenNameChars[] = {'\\', '/', ':', ',', ';', '*', '?', '"', '<', '>', '|'};

constexpr UINT kForbiddenCharsStyle = MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL;

}  // namespace

// Capacity stays 0 when the allocation fails, the same state Release leaves.
TextBuffer::TextBuffer() : characters_(NewArray(kDefaultCapacity)), capacity_(0) {
  if (characters_)
    capacity_ = kDefaultCapacity;
}

TextBuffer::TextBuffer(int requestedSize) : characters_(nullptr), capacity_(0) {
  int capacity = ChooseCapacity(kConstructionClasses, requestedSize);
  characters_ = NewArray(capacity);
  if (characters_)
    capacity_ = capacity;
}

TextBuffer::~TextBuffer() {
  Release();
}

void TextBuffer::Release() {
  delete[] characters_;
  characters_ = nullptr;
  capacity_ = 0;
}

void TextBuffer::Reserve(int n) {
  // A released buffer has no array at all, so any request gives it one.
  if (characters_ && capacity_ >= n)
    return;
  int capacity = ChooseCapacity(kGrowthClasses, n);
  char* array = NewArray(capacity);
  // A failed growth keeps the old array and text; callers compare with capacity_ and cut.
  if (!array)
    return;
  if (characters_)
    std::memcpy(array, characters_, static_cast<size_t>(Length()) + 1);
  delete[] characters_;
  characters_ = array;
  capacity_ = capacity;
}

int TextBuffer::Size() const {
  return characters_ ? capacity_ + 1 : 0;
}

int TextBuffer::Length() const {
  return characters_ ? TextLength(characters_) : 0;
}

void TextBuffer::Assign(const char* text) {
  if (!text)
    text = "";
  int length = TextLength(text);
  Reserve(length);
  if (!characters_)
    return;
  // Only a failed growth leaves the capacity short; cut rather than overrun.
  length = Min(length, capacity_);
  // `text` may lie in this array: it then fits already, so Reserve moved nothing, and memmove
  // allows the overlap.
  std::memmove(characters_, text, static_cast<size_t>(length));
  characters_[length] = '\0';
}

int TextBuffer::AssignWithinCapacity(const char* text, int length) {
  if (!characters_)
    return 0;
  if (!text || length < 0)
    length = 0;
  // With capacity 63 and a 64-byte text whose bytes 62 and 63 form one character, text[63] is a
  // continuation byte, so the cut moves to 62 and the character is left out whole. text[length] is
  // readable here because the given length was larger.
  if (length > capacity_) {
    length = capacity_;
    // Back to the first byte of the character the cut falls in: continuation bytes are
    // 10xxxxxx.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
      --length;
  }
  if (length > 0)
    std::memmove(characters_, text, static_cast<size_t>(length));
  characters_[length] = '\0';
  return length;
}

void TextBuffer::Append(const char* text) {
  if (!text)
    return;
  int length = Length();
  int added = TextLength(text);
  // A text taken from this buffer's own array must be found again after a growth.
  uintptr_t source = reinterpret_cast<uintptr_t>(text);
  uintptr_t first = reinterpret_cast<uintptr_t>(characters_);
  bool own = characters_ && source >= first && source <= first + static_cast<uintptr_t>(capacity_);
  size_t ownOffset = own ? source - first : 0;
  // Summed in 64 bits, as two int lengths can pass INT_MAX.
  int64_t total = static_cast<int64_t>(length) + added;
  Reserve(total > INT_MAX ? INT_MAX : static_cast<int>(total));
  if (!characters_)
    return;
  if (own)
    text = characters_ + ownOffset;
  added = Min(added, capacity_ - length);
  std::memmove(characters_ + length, text, static_cast<size_t>(added));
  // Written apart from the copy: when the text is this buffer's own tail, the first copied byte
  // has replaced its terminator.
  characters_[length + added] = '\0';
}

void TextBuffer::SetChar(int position, char byte) {
  // The last byte, at `capacity_`, cannot be overwritten here, so strlen still stops inside the
  // array after the text's own NUL is replaced.
  if (characters_ && position >= 0 && position < capacity_)
    characters_[position] = byte;
}

void TextBuffer::CopyRange(TextBuffer& destination, int start, int count) const {
  int length = Length();
  // Out-of-range starts and negative counts other than -1 would read or write past an end.
  if (start < 0)
    start = 0;
  if (start > length)
    start = length;
  int available = length - start;
  if (count == -1 || count > available)
    count = available;
  if (count < 0)
    count = 0;
  // When the destination is this buffer, count is at most the present length, so the array stays
  // in place and `characters_ + start` remains valid.
  destination.Reserve(count);
  if (!destination.characters_)
    return;
  count = Min(count, destination.capacity_);
  // memmove: the destination may be this buffer itself.
  if (count > 0)
    std::memmove(destination.characters_, characters_ + start, static_cast<size_t>(count));
  destination.characters_[count] = '\0';
}

void TextBuffer::Clear() {
  if (characters_)
    characters_[0] = '\0';
}

int TextBuffer::CompareIgnoreCase(const char* text) const {
  return lstrcmpiA(characters_ ? characters_ : "", text ? text : "");
}

int TextBuffer::IndexOf(int start, char byte) const {
  if (!characters_ || start < 0 || start > Length())
    return -1;
  for (const char* p = characters_ + start; *p; p = CharNextA(p)) {
    if (*p == byte)
      return static_cast<int>(p - characters_);
  }
  return -1;
}

int TextBuffer::LastIndexOf(char byte) const {
  if (!characters_)
    return -1;
  int found = -1;
  for (const char* p = characters_; *p; p = CharNextA(p)) {
    if (*p == byte)
      found = static_cast<int>(p - characters_);
  }
  return found;
}

int TextBuffer::LastSeparator() const {
  int separator = LastIndexOf(kBackslash);
  // A slash counts only when the text has no backslash.
  if (separator < 0)
    separator = LastIndexOf(kSlash);
  return separator;
}

void TextBuffer::GetFileNamePart(TextBuffer& destination) const {
  CopyRange(destination, LastSeparator() + 1, -1);
}

void TextBuffer::CutToFolder() {
  int separator = LastSeparator();
  // The separator goes too: "C:\clips\a.avi" becomes "C:\clips". Without one the text becomes
  // empty.
  SetChar(separator < 0 ? 0 : separator, '\0');
}

void TextBuffer::GetExtension(TextBuffer& destination) const {
  int period = LastIndexOf(kPeriod);
  if (period < 0)
    destination.Clear();
  else
    destination.Assign(characters_ + period + 1);
}

void TextBuffer::GetTitle(TextBuffer& destination) const {
  int end = LastIndexOf(kPeriod);
  if (end < 0)
    end = Length();
  // For "C:\a.b\clip" the period is at 4 and the start at 7, so the end moves to the length, 11,
  // and the title is "clip".
  int start = LastSeparator() + 1;
  // A period in a folder name does not end the title.
  if (end < start)
    end = Length();
  CopyRange(destination, start, end - start);
}

void TextBuffer::StripQuotes() {
  const int kShortestQuoted = 3;
  int length = Length();
  if (length < kShortestQuoted || characters_[0] != kDoubleQuote)
    return;
  // For a quoted x, 3 bytes long, two bytes move down, x and the closing quote; the NUL at index 1
  // then drops that quote.
  std::memmove(characters_, characters_ + 1, static_cast<size_t>(length) - 1);
  characters_[length - 2] = '\0';
}

const char* TextBuffer::ForbiddenCharsMessage() {
  return ProgramText::Get(IDS_FORBIDDEN_CHARS);
}

bool TextBuffer::CheckFileNameChars(int report) const {
  for (char forbidden : kForbiddenNameChars) {
    // Returns at the first hit, so a name with several forbidden characters brings up one box.
    if (IndexOf(0, forbidden) >= 0) {
      if (report)
        MessageBoxA(nullptr, ProgramText::Get(IDS_FORBIDDEN_CHARS),
                    ProgramText::Get(IDS_FORBIDDEN_CHARS_CAPTION), kForbiddenCharsStyle);
      return false;
    }
  }
  return true;
}
