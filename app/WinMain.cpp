#include <windows.h>

#include <cstdio>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ExitCodes.h"
#include "base/ConsoleStream.h"
#include "base/Notifier.h"
#include "capture/BoundedDirectShowSource.h"
#include "capture/LibavSource.h"

namespace {

const wchar_t kNeedsWindows10[] =
    L"Pindarel \u306f Windows 10 \u30d0\u30fc\u30b8\u30e7\u30f3 1903 \u4ee5\u964d\u3067"
    L"\u52d5\u304d\u307e\u3059\u3002\nPindarel needs Windows 10 version 1903 or later.";

const char kAlreadyRunning[] = "Pindarel は既に起動しています";
const char kNoMainDialog[] = "ウィンドウを作成できません";
const char kUsageHint[] = "スイッチの一覧: Pindarel.exe /?";
const char kUsageCaption[] = "Pindarel";

const char* const kUsage[] = {
    "Pindarel 1.08 - 動画の一覧画像を作成",
    "",
    "使い方: Pindarel.exe [スイッチ...] [動画ファイル名または動画フォルダ名]",
    "",
    "  /run            設定ファイルの設定のまま作成を始める",
    "  /out:フォルダ    画像出力フォルダ",
    "  /name:名前       画像ファイル名 (動画ファイルを指定したとき)",
    "  /bmp  /jpeg     画像の形式",
    "  /png            画像の形式を PNG にする",
    "  /stamp          各コマに時刻を表示する",
    "  /header         動画の情報をヘッダーに表示する",
    "  /skipblank      無地のコマ (暗転など) を避ける",
    "  /overwrite      上書きの確認に「はい」と答える (ないときは「いいえ」)",
    "  /?              この説明",
    "",
    "スイッチを一つでも付けると、ウィンドウが開くとすぐに作成を始め、終わるとプログラムも",
    "終了します。メッセージは標準エラー出力に、保存した画像のパスは標準出力に出ます。",
    "スイッチで指定しない項目は設定ファイルの値を使い、設定ファイルは書き換えません。",
    "動画フォルダを指定するとフォルダ内の動画をまとめて作成します。",
    "値に空白を含むときは /out:\"C:\\My Sheets\" のように引用符で囲みます。",
    "",
    "終了コード: 0 すべて保存した  1 保存しなかった画像がある  2 コマンドラインの誤り",
    "            3 Pindarel が既に起動している",
};

// The list of switches: on standard output when there is one (a console or a redirection), in a
// box otherwise.
void ShowUsage() {
  ConsoleStream output;
  if (output.Open(STD_OUTPUT_HANDLE)) {
    for (const char* line : kUsage)
      output.WriteLine(line);
    return;
  }
  int length = 0;
  for (const char* line : kUsage)
    length += lstrlenA(line) + 1;
  TextBuffer text(length);
  for (const char* line : kUsage) {
    text.Append(line);
    text.Append("\n");
  }
  MessageBoxA(nullptr, text.Chars(), kUsageCaption, MB_OK | MB_ICONINFORMATION);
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
  if (!ParseArguments(ArgumentsOf(GetCommandLineA()), options, problem, message)) {
    Notifier notifier;
    notifier.UseStandardStreams();
    notifier.Warn(message, problem.Chars());
    notifier.Warn(kUsageHint);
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
    notifier.Warn(kAlreadyRunning);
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
      application.notifier.Warn(kNoMainDialog);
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
