#pragma once

#include "base/Language.h"
#include "base/TextBuffer.h"

// What follows the program's own name (quoted or not) and the blanks after it in a full
// command line such as GetCommandLineA gives. Never null.
const char* ArgumentsOf(const char* commandLine);

// The image type a command line asks for.
enum class ImageTypeSwitch { kFromSettings, kBmp, kJpeg, kPng };

// The arguments: leading switches, each beginning with "/", then one movie path or folder, the
// whole rest of the line as the program has always taken it. Any switch but "/?" and "/lang"
// makes the run unattended: it starts at once, no box waits for a person, and the program ends
// with it.
struct CommandLineOptions {
  bool help = false;
  // "/lang:ja" or "/lang:en"; otherwise the settings file's choice, or Windows' display language.
  LanguageChoice language = LanguageChoice::kSystem;
  bool unattended = false;
  // Empty when the switch was not given.
  TextBuffer outputFolder;
  TextBuffer imageName;
  ImageTypeSwitch imageType = ImageTypeSwitch::kFromSettings;
  // Sheet options turned on for this run; without the switch the settings file's choice holds.
  bool stampTimes = false;
  bool headerBand = false;
  bool skipBlank = false;
  // "/every:SECONDS": a cell every so many seconds, the rows following from the movie; 0 without.
  int everySeconds = 0;
  // "/skipexisting": a folder run leaves out the movies whose sheet is there already.
  bool skipExisting = false;
  // "/recurse": a folder run takes the movies of its subfolders too.
  bool recurse = false;
  // "/jobs:N": an unattended folder run makes N movies at once; 0 without, for as many as the
  // machine allows.
  int jobs = 0;
  // The answer to "overwrite?" in an unattended run: yes with the switch, otherwise no.
  bool overwrite = false;
  // The rest of the arguments; quotes are left for the main dialog to take off.
  TextBuffer moviePath;
};

// Reads `arguments` into `options`. False for an unknown switch or one without its value: then
// `problem` holds that switch and `message` the reason.
bool ParseArguments(const char* arguments,
                    CommandLineOptions& options,
                    TextBuffer& problem,
                    const char*& message);
