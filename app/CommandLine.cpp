#include "app/CommandLine.h"
#include "base/ProgramText.h"

#include <windows.h>

#include <cstdlib>

namespace {

const char kSwitchMark = '/';
const char kValueMark = ':';
const char kQuote = '"';

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

enum class SwitchKind {
  kHelp,
  kRun,
  kOutputFolder,
  kImageName,
  kBmp,
  kJpeg,
  kPng,
  kOverwrite,
  kStamp,
  kHeader,
  kSkipBlank,
  kLanguage,
  kEvery,
  kSkipExisting,
  kRecurse,
  kJobs
};

struct SwitchName {
  const char* name;
  SwitchKind kind;
  bool takesValue;
};
constexpr SwitchName kSwitches[] = {
    {"?", SwitchKind::kHelp, false},
    {"run", SwitchKind::kRun, false},
    {"out", SwitchKind::kOutputFolder, true},
    {"name", SwitchKind::kImageName, true},
    {"bmp", SwitchKind::kBmp, false},
    {"jpeg", SwitchKind::kJpeg, false},
    {"jpg", SwitchKind::kJpeg, false},
    {"png", SwitchKind::kPng, false},
    {"overwrite", SwitchKind::kOverwrite, false},
    {"stamp", SwitchKind::kStamp, false},
    {"header", SwitchKind::kHeader, false},
    {"skipblank", SwitchKind::kSkipBlank, false},
    {"lang", SwitchKind::kLanguage, true},
    {"every", SwitchKind::kEvery, true},
    {"skipexisting", SwitchKind::kSkipExisting, false},
    {"recurse", SwitchKind::kRecurse, false},
    {"jobs", SwitchKind::kJobs, true},
};

// Copies one switch from `at` into `token` without its quotes: /out:"C:\a b" and "/out:C:\a b"
// both give /out:C:\a b. No byte of a UTF-8 character but the first is ever ASCII, so neither
// a quote nor a blank is ever inside one and the bytes can be scanned one by one. Returns where the
// switch ends.
const char* ReadSwitch(const char* at, TextBuffer& token) {
  const char* start = at;
  bool quoted = false;
  while (*at && (quoted || !IsBlank(*at))) {
    if (*at == kQuote)
      quoted = !quoted;
    ++at;
  }
  TextBuffer rest;
  rest.Assign(start);
  rest.CopyRange(token, 0, static_cast<int>(at - start));
  char* kept = token.Chars();
  for (const char* from = token.Chars(); *from; ++from) {
    if (*from != kQuote)
      *kept++ = *from;
  }
  *kept = '\0';
  return at;
}

// A switch's value of whole digits from 1 to `most`.
bool ReadWholeNumber(const TextBuffer& value, long most, int& number) {
  char* end = nullptr;
  const long read = std::strtol(value.Chars(), &end, 10);
  if (!end || *end != '\0' || read < 1 || read > most)
    return false;
  number = static_cast<int>(read);
  return true;
}

// Applies one switch; false with `message` set when it is unknown or lacks its value.
bool ApplySwitch(const TextBuffer& token, CommandLineOptions& options, const char*& message) {
  // After the mark: the name, and the value after the first colon.
  const int colon = token.IndexOf(1, kValueMark);
  TextBuffer name;
  token.CopyRange(name, 1, colon < 0 ? -1 : colon - 1);
  TextBuffer value;
  if (colon >= 0)
    token.CopyRange(value, colon + 1, -1);
  for (const SwitchName& known : kSwitches) {
    if (name.CompareIgnoreCase(known.name) != 0)
      continue;
    if (known.takesValue != (colon >= 0)) {
      message = known.takesValue ? ProgramText::Get(IDS_MISSING_VALUE)
                                 : ProgramText::Get(IDS_UNKNOWN_SWITCH);
      return false;
    }
    if (known.takesValue && value.Length() == 0) {
      message = ProgramText::Get(IDS_MISSING_VALUE);
      return false;
    }
    options.unattended = options.unattended ||
                         (known.kind != SwitchKind::kHelp && known.kind != SwitchKind::kLanguage);
    switch (known.kind) {
      case SwitchKind::kHelp:
        options.help = true;
        break;
      case SwitchKind::kRun:
        break;
      case SwitchKind::kOutputFolder:
        options.outputFolder.Assign(value.Chars());
        break;
      case SwitchKind::kImageName:
        options.imageName.Assign(value.Chars());
        break;
      case SwitchKind::kBmp:
        options.imageType = ImageTypeSwitch::kBmp;
        break;
      case SwitchKind::kJpeg:
        options.imageType = ImageTypeSwitch::kJpeg;
        break;
      case SwitchKind::kPng:
        options.imageType = ImageTypeSwitch::kPng;
        break;
      case SwitchKind::kOverwrite:
        options.overwrite = true;
        break;
      case SwitchKind::kStamp:
        options.stampTimes = true;
        break;
      case SwitchKind::kHeader:
        options.headerBand = true;
        break;
      case SwitchKind::kSkipBlank:
        options.skipBlank = true;
        break;
      case SwitchKind::kEvery:
      case SwitchKind::kJobs: {
        // Whole seconds from 1 to a day's: anything else is no interval a sheet can have. More
        // movies at once than a processor group has cores only wait for each other.
        constexpr long kMostSeconds = 86400;
        constexpr long kMostJobs = 64;
        const bool every = known.kind == SwitchKind::kEvery;
        if (!ReadWholeNumber(value, every ? kMostSeconds : kMostJobs,
                             every ? options.everySeconds : options.jobs)) {
          message = ProgramText::Get(IDS_BAD_VALUE);
          return false;
        }
        break;
      }
      case SwitchKind::kSkipExisting:
        options.skipExisting = true;
        break;
      case SwitchKind::kRecurse:
        options.recurse = true;
        break;
      case SwitchKind::kLanguage:
        if (value.CompareIgnoreCase("ja") == 0) {
          options.language = LanguageChoice::kJapanese;
        } else if (value.CompareIgnoreCase("en") == 0) {
          options.language = LanguageChoice::kEnglish;
        } else {
          message = ProgramText::Get(IDS_BAD_VALUE);
          return false;
        }
        break;
    }
    return true;
  }
  message = ProgramText::Get(IDS_UNKNOWN_SWITCH);
  return false;
}

bool StartsSwitch(const char* at) {
  return at[0] == kSwitchMark || (at[0] == kQuote && at[1] == kSwitchMark);
}

}  // namespace

// The start-up code's own lpCmdLine takes every byte from 0x80 up for a blank, which loses
// the first characters of a Japanese argument, so the line is split here.
const char* ArgumentsOf(const char* commandLine) {
  if (!commandLine)
    return "";
  const char* at = commandLine;
  if (*at == '"') {
    at = CharNextA(at);
    while (*at && *at != '"')
      at = CharNextA(at);
    if (*at == '"')
      ++at;
  } else {
    while (*at && !IsBlank(*at))
      at = CharNextA(at);
  }
  while (IsBlank(*at))
    ++at;
  return at;
}

bool ParseArguments(const char* arguments,
                    CommandLineOptions& options,
                    TextBuffer& problem,
                    const char*& message) {
  const char* at = arguments ? arguments : "";
  TextBuffer token;
  for (;;) {
    while (IsBlank(*at))
      ++at;
    if (!StartsSwitch(at))
      break;
    at = ReadSwitch(at, token);
    if (!ApplySwitch(token, options, message)) {
      problem.Assign(token.Chars());
      return false;
    }
  }
  options.moviePath.Assign(at);
  return true;
}
