#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "app/SettingsFile.h"
#include "base/ConsoleStream.h"
#include "base/Notifier.h"
#include "base/ProgramText.h"
#include "capture/BoundedDirectShowSource.h"
#include "capture/LibavSource.h"

namespace {

const wchar_t kNeedsWindows10[] =
    L"Pindarel \u306f Windows 10 \u30d0\u30fc\u30b8\u30e7\u30f3 1903 \u4ee5\u964d\u3067"
    L"\u52d5\u304d\u307e\u3059\u3002\nPindarel needs Windows 10 version 1903 or later.";

const char kUsageCaption[] = "Pindarel";

// The list of switches: on standard output when there is one (a console or a redirection), in a
// box otherwise.
void ShowUsage() {
  const char* usage = ProgramText::Get(IDS_USAGE);
  ConsoleStream output;
  if (output.Open(STD_OUTPUT_HANDLE)) {
    // Line by line, each with the line end the stream takes.
    for (const char* line = usage;;) {
      const char* end = std::strchr(line, '\n');
      if (!end) {
        output.WriteLine(line);
        break;
      }
      output.WriteLine(std::string(line, end).c_str());
      line = end + 1;
    }
    return;
  }
  MessageBoxA(nullptr, usage, kUsageCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Every text is UTF-8, which the manifest makes the ANSI code page; a Windows that ignores it
  // (before 10 version 1903) would garble the texts and miss files, so it is told, in both tongues.
  if (GetACP() != CP_UTF8) {
    MessageBoxW(nullptr, kNeedsWindows10, L"Pindarel", MB_OK | MB_ICONERROR);
    return kExitSheetNotSaved;
  }
  LibavSource::QuietLibraries();
  // Switches, then one movie path, perhaps quoted: everything after the program's name.
  CommandLineOptions options;
  TextBuffer problem;
  const char* message = nullptr;
  const bool parsed = ParseArguments(ArgumentsOf(GetCommandLineA()), options, problem, message);
  // The language: /lang, else the settings file's, else Windows' display language.
  const LanguageChoice choice =
      options.language != LanguageChoice::kSystem ? options.language : LoadLanguageChoice();
  ProgramText::Use(Resolve(choice));
  if (!parsed) {
    // Once more, for the message in the language chosen.
    CommandLineOptions again;
    ParseArguments(ArgumentsOf(GetCommandLineA()), again, problem, message);
    Notifier notifier;
    notifier.UseStandardStreams();
    notifier.Warn(message, problem.Chars());
    notifier.Warn(ProgramText::Get(IDS_USAGE_HINT));
    return kExitBadCommandLine;
  }
  if (options.help) {
    ShowUsage();
    return kExitEverySheetSaved;
  }
  // A second copy ends without a word, unless a script waits for its answer.
  if (!Application::Initialize(kSingleInstanceMutexName)) {
    if (!options.unattended)
      return 0;
    Notifier notifier;
    notifier.UseStandardStreams();
    notifier.Warn(ProgramText::Get(IDS_ALREADY_RUNNING));
    return kExitAlreadyRunning;
  }
  int exitCode = kExitSheetNotSaved;
  {
    Application application;
    // Without its main dialog the program could only sit in an invisible message loop.
    if (application.Open(options)) {
      exitCode = application.RunMessageLoop();
    } else {
      // A person would see nothing either; a script at least learns why (no display, say).
      application.notifier.Warn(ProgramText::Get(IDS_NO_MAIN_DIALOG));
    }
  }
  // Everything the program writes is written. A DirectShow call given up on may still run inside
  // its decoder, or have left it so, and unloading the libraries then crashes the process as it
  // ends (Wine's GStreamer decoder does): then the process ends without unloading them.
  if (BoundedDirectShowSource::GaveUpInThisProcess()) {
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
  }
  return exitCode;
}
