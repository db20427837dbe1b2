#pragma once

#include <cstdint>

#include "base/Language.h"
#include "base/TextBuffer.h"
#include "sheet/OutputNaming.h"

// Bits of AppSettings.OptionFlags, one per option menu command. Bits 6 to 15 mean nothing
// but are kept and written back as read.
enum OptionFlag : uint16_t {
  kAutoClosePreview = 0x01,   // 40004: the preview window closes itself after the run
  kStartAfterDrop = 0x02,     // 40005: a run starts as soon as a drop is accepted
  kConfirmOverwrite = 0x04,   // 40006: ask before overwriting an output file
  kAutoImageName = 0x08,      // 40012: a chosen movie also fills the image name
  kAutoOutputFolder = 0x10,   // 40013: a chosen movie also fills the output folder
  kQuietFolderErrors = 0x20,  // 40014: no worker warnings during folder runs
};

// Values the fields take when the settings file or its key is missing.
constexpr uint16_t kDefaultOptionFlags = kAutoImageName;
constexpr uint16_t kDefaultJPEGQuality = 85;
constexpr const char* kDefaultDirExtName = "avi;wmv;asf;mpg;mpeg";
constexpr int32_t kDefaultPrevWndW = 500;
constexpr int32_t kDefaultPrevWndH = 300;
constexpr int kDirExtNameCapacity = 255;

// The settings kept outside the main dialog's controls, owned by the application object; each field
// is named after its key in the settings file ("Option" for OptionFlags). The 16-bit fields keep
// the low 16 bits of whatever is stored into them. Zero, empty and off until the settings file is
// read.
struct AppSettingsBlock {
  AppSettingsBlock();
  AppSettingsBlock(const AppSettingsBlock&) = delete;
  AppSettingsBlock& operator=(const AppSettingsBlock&) = delete;

  uint16_t OptionFlags;
  uint16_t JPEGQuality;
  uint16_t Progress;       // non-zero: progressive JPEG
  uint32_t TimeStart;      // whole seconds from the start of the movie
  uint32_t TimeEnd;        // whole seconds; 0 = up to the end of the movie
  uint16_t Dir_Flag;       // folder runs: 0 = movie names, non-zero = image name + serial
  uint16_t Dir_ExFlag;     // bit 0: append "[ext][size]" to movie names
  int32_t Dir_StartNo;     // serial number of the first movie of a folder run
  uint16_t Dir_Col;        // digits of the serial number; 0 = no padding
  TextBuffer Dir_ExtName;  // ";"-separated movie extensions, capacity 255
  int32_t PrevWndW;        // outer size of the preview window in pixels
  int32_t PrevWndH;
  // What a sheet says beyond its pictures (the sheet settings dialog); all off by default.
  bool Stamp;      // each cell's time in its corner
  bool Header;     // a band above the grid telling what the movie is
  bool SkipBlank;  // a nearly uniform frame gives way to the next one that is not
  // A cell every this many seconds, the rows following from the time window ("Every"); 0 (the
  // default) or less keeps the rows as set.
  int32_t EverySeconds = 0;
  // A folder run leaves out the movies whose sheet is there already ("SkipExisting").
  bool SkipExisting = false;
  // A folder run takes the movies of its subfolders too, at any depth ("Recurse").
  bool Recurse = false;
  // The language the settings file asks for ("Language=ja" or "en"); kSystem when it asks for
  // none.
  LanguageChoice language = LanguageChoice::kSystem;
};
