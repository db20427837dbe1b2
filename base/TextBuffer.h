#pragma once

// The one string type: a NUL-terminated UTF-8 text in an owned array of
// capacity + 1 bytes, whose capacity is one of a few fixed classes. It also carries the
// path operations (file name part, folder, extension, title, quotes, forbidden characters).
class TextBuffer {
 public:
  TextBuffer();
  explicit TextBuffer(int requestedSize);
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Frees the array; pointer null, capacity 0. Safe to call again.
  void Release();
  // Grows (keeping the text) when the capacity is below n.
  void Reserve(int n);
  // Byte size of the array (capacity + 1): the size to pass to calls that fill Chars().
  int Size() const;
  int Length() const;
  void Assign(const char* text);
  // Copies what the capacity holds without growing, ending on a whole UTF-8 character.
  // Returns the number of bytes copied.
  int AssignWithinCapacity(const char* text, int length);
  void Append(const char* text);
  // Writes only when 0 <= position < capacity.
  void SetChar(int position, char byte);
  // count -1 copies to the end of the text.
  void CopyRange(TextBuffer& destination, int start, int count) const;
  void Clear();
  // lstrcmpiA: negative, 0 or positive.
  int CompareIgnoreCase(const char* text) const;
  // Offsets of characters (stepped with CharNextA) whose first byte is the given byte, or -1.
  int IndexOf(int start, char byte) const;
  int LastIndexOf(char byte) const;

  void GetFileNamePart(TextBuffer& destination) const;
  void CutToFolder();
  void GetExtension(TextBuffer& destination) const;
  void GetTitle(TextBuffer& destination) const;
  void StripQuotes();
  // True when none of \ / : , ; * ? " < > | occurs; false, after a warning box when report != 0,
  // when one does.
  bool CheckFileNameChars(int report) const;
  // The text of that warning.
  static const char* ForbiddenCharsMessage();

  char* Chars() { return characters_; }
  const char* Chars() const { return characters_; }
  int Capacity() const { return capacity_; }

 private:
  int LastSeparator() const;

  char* characters_;
  int capacity_;
};
