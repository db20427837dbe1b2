/*
 * Finds glyph indices for code points, including those beyond U+FFFF, from the font's own cmap
 * table. Read copies the table from the font selected in the DC and keeps the groups of the first
 * full-Unicode format 12 map as groups_; GlyphOf then searches them without a DC. After a failed
 * Read groups_ is empty, so each lookup gives 0.
 */
#include "imaging/FontCharacterMap.h"

#include <algorithm>
#include <string>

namespace {

// GetFontData takes a table's tag as its four bytes read little-endian.
constexpr DWORD kCmapTag = 'c' | 'm' << 8 | 'a' << 16 | 'p' << 24;
constexpr uint16_t kWindowsPlatform = 3;
constexpr uint16_t kFullUnicodeEncoding = 10;
constexpr uint16_t kUnicodePlatform = 0;
constexpr uint16_t kUnicodeFullRepertoire = 4;
constexpr uint16_t kSegmentedCoverage = 12;
constexpr size_t kRecordBytes = 8;
constexpr size_t kGroupBytes = 12;
constexpr size_t kFormat12HeaderBytes = 16;

// The font's tables are big-endian; every read is checked against the table's end.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  // Compares by subtraction, since at + count could wrap. In a table of 100 bytes, 8 bytes at 96
  // fail because only 4 remain. U16 and U32 do not check, so callers ask here first.
  bool Has(size_t at, size_t count) const {
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(Byte(at) << 8 | Byte(at + 1)); }
  uint32_t U32(size_t at) const { return static_cast<uint32_t>(U16(at)) << 16 | U16(at + 2); }

 private:
  uint32_t Byte(size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  const std::string& bytes_;
};

}  // namespace

bool FontCharacterMap::Read(HDC dc) {
  groups_.clear();
  const DWORD size = GetFontData(dc, kCmapTag, 0, nullptr, 0);
  // The record count read below ends at byte 4, so a shorter table cannot be used.
  if (size == GDI_ERROR || size < 4)
    return false;
  std::string bytes(size, '\0');
  if (GetFontData(dc, kCmapTag, 0, &bytes[0], size) != size)
    return false;
  const Reader table(bytes);
  const uint16_t records = table.U16(2);
  for (uint16_t record = 0; record < records; ++record) {
    const size_t at = 4 + record * kRecordBytes;
    if (!table.Has(at, kRecordBytes))
      return false;
    const uint16_t platform = table.U16(at);
    const uint16_t encoding = table.U16(at + 2);
    const size_t map = table.U32(at + 4);
    const bool full = (platform == kWindowsPlatform && encoding == kFullUnicodeEncoding) ||
                      (platform == kUnicodePlatform && encoding == kUnicodeFullRepertoire);
    // An unsuitable map is passed over and the next record tried, whereas a record or group list
    // that runs past the table ends the read.
    if (!full || !table.Has(map, kFormat12HeaderBytes) || table.U16(map) != kSegmentedCoverage)
      continue;
    const uint32_t count = table.U32(map + 12);
    if (!table.Has(map + kFormat12HeaderBytes, static_cast<size_t>(count) * kGroupBytes))
      return false;
    for (uint32_t group = 0; group < count; ++group) {
      const size_t entry = map + kFormat12HeaderBytes + group * kGroupBytes;
      groups_.push_back({table.U32(entry), table.U32(entry + 4), table.U32(entry + 8)});
    }
    // The groups are sorted by their first character; GlyphOf halves on that.
    std::sort(groups_.begin(), groups_.end(),
              [](const Group& a, const Group& b) { return a.first < b.first; });
    return !groups_.empty();
  }
  return false;
}

// Takes the last group starting at or before the code point. If it covers 0x1F600 to 0x1F64F from
// glyph 500, 0x1F602 gives 502, while 0x1F650 lies past its end and gives 0, the value for no
// glyph.
WORD FontCharacterMap::GlyphOf(uint32_t codePoint) const {
  const auto after =
      std::upper_bound(groups_.begin(), groups_.end(), codePoint,
                       [](uint32_t point, const Group& group) { return point < group.first; });
  if (after == groups_.begin())
    return 0;
  const Group& group = *(after - 1);
  if (codePoint > group.last)
    return 0;
  const uint32_t glyph = group.firstGlyph + (codePoint - group.first);
  // GDI's glyph indices are 16 bits.
  return glyph <= 0xFFFF ? static_cast<WORD>(glyph) : 0;
}
