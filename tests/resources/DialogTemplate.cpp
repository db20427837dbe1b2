/*
 * Looks up a dialog template resource by id and language and decodes its packed bytes into a
 * DialogTemplate, the header first and then one item per control. One TemplateReader cursor passes
 * through all of it, so the order of the reads is the format itself: a field dropped or moved
 * shifts everything after it. A failed read sets a lasting flag, which becomes the result only at
 * the end, when the output may already be partly filled.
 */
#include "DialogTemplate.h"

#include <cstring>

#include "base/WideText.h"

namespace {

constexpr WORD kOrdinalMark = 0xFFFF;
constexpr WORD kExtendedSignature = 0xFFFF;

// Standard control classes that a template names by number.
struct ClassOrdinal {
  WORD ordinal;
  const char* name;
};
constexpr ClassOrdinal kClassOrdinals[] = {
    {0x80, "Button"},  {0x81, "Edit"},      {0x82, "Static"},
    {0x83, "ListBox"}, {0x84, "ScrollBar"}, {0x85, "ComboBox"},
};

// Walks the template bytes; any read past the end clears `ok` and yields zeros.
class TemplateReader {
 public:
  TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }

  template <typename T>
  T Read() {
    T value{};
    if (!ok_ || size_ - pos_ < sizeof(T)) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return value;
  }

  // Offsets count from the start of the template: 18 becomes 20, while 20 stays 20.
  void AlignToDword() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }

  void Skip(size_t bytes) {
    if (size_ - pos_ < bytes) {
      ok_ = false;
      return;
    }
    pos_ += bytes;
  }

  std::wstring ReadWideString() {
    std::wstring wide;
    // The terminator is consumed but not stored; a failed read ends the loop as well.
    for (WCHAR c = Read<WCHAR>(); ok_ && c != 0; c = Read<WCHAR>())
      wide.push_back(c);
    return wide;
  }

  std::string ReadString() { return Utf8FromWide(ReadWideString().c_str()); }

  // A field that is empty (0), a number (0xFFFF then the number) or a string; `wide` gets the
  // string as the template holds it.
  std::string ReadStringOrOrdinal(std::wstring* wide = nullptr) {
    WORD first = Read<WORD>();
    if (first == 0)
      return std::string();
    if (first == kOrdinalMark)
      return "#" + std::to_string(Read<WORD>());
    // The word just read was the string's first character, so step back and read it again as part
    // of the whole.
    pos_ -= sizeof(WORD);
    std::wstring text = ReadWideString();
    if (wide)
      *wide = text;
    return Utf8FromWide(text.c_str());
  }

 private:
  const BYTE* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Numbers arrive as decimal text, so 0x80 comes in as "#128" and leaves as "Button". String names
// and unknown numbers pass through unchanged.
std::string ClassName(const std::string& field) {
  for (const ClassOrdinal& known : kClassOrdinals) {
    if (field == "#" + std::to_string(known.ordinal))
      return known.name;
  }
  return field;
}

void ReadItem(TemplateReader& reader, bool extended, DialogTemplateItem* item) {
  reader.AlignToDword();
  if (extended) {
    reader.Read<DWORD>();  // help id
    item->exStyle = reader.Read<DWORD>();
    item->style = reader.Read<DWORD>();
  } else {
    item->style = reader.Read<DWORD>();
    item->exStyle = reader.Read<DWORD>();
  }
  item->x = reader.Read<short>();
  item->y = reader.Read<short>();
  item->cx = reader.Read<short>();
  item->cy = reader.Read<short>();
  // Reading a plain id as a short sign-extends it: 0xFFFF becomes -1, the same id that 0xFFFFFFFF
  // gives in an extended template.
  item->id = extended ? static_cast<int>(reader.Read<DWORD>()) : reader.Read<short>();
  item->className = ClassName(reader.ReadStringOrOrdinal());
  item->text = reader.ReadStringOrOrdinal(&item->wideText);
  reader.Skip(reader.Read<WORD>());  // creation data
}

}  // namespace

// The result points into the loaded module, so the caller frees nothing and must not use it after
// the module is unloaded.
const DLGTEMPLATE* FindDialogTemplate(HMODULE module, int id, Language language) {
  HRSRC info =
      FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), LanguageId(language));
  HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
  return handle ? static_cast<const DLGTEMPLATE*>(LockResource(handle)) : nullptr;
}

int ReadDialogTemplate(HMODULE module, int id, Language language, DialogTemplate* out) {
  HRSRC info =
      FindResourceExW(module, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id), LanguageId(language));
  if (!info)
    return 0;
  HGLOBAL handle = LoadResource(module, info);
  const BYTE* data = handle ? static_cast<const BYTE*>(LockResource(handle)) : nullptr;
  if (!data)
    return 0;
  TemplateReader reader(data, SizeofResource(module, info));

  WORD itemCount = 0;
  WORD version = reader.Read<WORD>();
  WORD signature = reader.Read<WORD>();
  // In a plain template these two words are the low and high halves of the style, which the else
  // branch joins again: 0x00C0 and 0x80C8 give 0x80C800C0.
  out->extended = version == 1 && signature == kExtendedSignature;
  if (out->extended) {
    reader.Read<DWORD>();  // help id
    out->exStyle = reader.Read<DWORD>();
    out->style = reader.Read<DWORD>();
  } else {
    out->style = MAKELONG(version, signature);
    out->exStyle = reader.Read<DWORD>();
  }
  itemCount = reader.Read<WORD>();
  out->x = reader.Read<short>();
  out->y = reader.Read<short>();
  out->cx = reader.Read<short>();
  out->cy = reader.Read<short>();
  out->menu = reader.ReadStringOrOrdinal();
  out->className = reader.ReadStringOrOrdinal();
  out->wideCaption = reader.ReadWideString();
  out->caption = Utf8FromWide(out->wideCaption.c_str());
  if (out->style & (DS_SETFONT | DS_SHELLFONT)) {
    out->pointSize = reader.Read<WORD>();
    // A plain template stores only size and face, so the other three fields keep what the caller's
    // object held.
    if (out->extended) {
      out->weight = reader.Read<WORD>();
      out->italic = reader.Read<BYTE>();
      out->charSet = reader.Read<BYTE>();
    }
    out->face = reader.ReadString();
  }
  out->items.assign(itemCount, DialogTemplateItem());
  for (DialogTemplateItem& item : out->items)
    ReadItem(reader, out->extended, &item);
  return reader.ok() ? 1 : 0;
}
