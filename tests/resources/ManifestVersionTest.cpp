// The manifest and the version resource, read back from the built Pindarel.exe.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/WideText.h"
#include "gtest/gtest.h"
#include "tests/common/TestFiles.h"

namespace {

std::string ProgramPath() {
  return BuiltProgramFolder() + "\\Pindarel.exe";
}

// Gives "" both when the program cannot be opened and when it holds no such resource, so the
// caller's check for an empty text covers the two cases.
std::string Manifest() {
  // Opened as data only: the file's resources can be read, but none of its code runs and its
  // imports are not loaded.
  const HMODULE program = LoadLibraryExA(ProgramPath().c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!program)
    return "";
  std::string text;
  const HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (found) {
    const HGLOBAL loaded = LoadResource(program, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    // A resource has no terminating zero, so the length comes from SizeofResource. The copy must
    // be made before FreeLibrary, which takes away the memory `bytes` points to.
    if (bytes)
      text.assign(bytes, SizeofResource(program, found));
  }
  FreeLibrary(program);
  return text;
}

// A string of the version resource's Japanese block: UTF-16 as the resource holds it, in UTF-8
// to compare with the tests' texts.
std::string VersionString(const std::vector<BYTE>& info, const wchar_t* name) {
  // The block's name is the language and the code page in hex: 0411, then 04B0, which is 1200. The
  // Translation value checked in the version test holds the same pair.
  const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  // `value` points into `info`, so nothing is copied until the conversion below. "<missing>"
  // equals none of the expected texts, so an absent string fails its row and shows why.
  if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || !value)
    return "<missing>";
  return Utf8FromWide(static_cast<const wchar_t*>(value));
}

TEST(ManifestTest, AsksForCommonControls6SystemDpiUtf8AndWindows7To11) {
  const std::string manifest = Manifest();
  ASSERT_FALSE(manifest.empty()) << "no RT_MANIFEST 1 in " << ProgramPath();
  const char* wanted[] = {
      "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
      "<dpiAware>true</dpiAware>",
      "xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\"",
      "<activeCodePage>UTF-8</activeCodePage>",
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
  };
  for (const char* text : wanted)
    EXPECT_NE(std::string::npos, manifest.find(text)) << text;
}

// This test program carries the same manifest, so its imports of the common controls were bound
// to version 6, from the side-by-side store, as the program's are. (Wine's version 6 answers
// DllGetVersion with 5.81, so the module's place tells.)
TEST(ManifestTest, TheCommonControlsInUseAreVersion6) {
  HMODULE controls = nullptr;
  // Finds the module from an address inside it, not from a name, so it is the copy this program is
  // really bound to. The reference count stays as it was, so there is no FreeLibrary to match.
  ASSERT_TRUE(GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<const char*>(&InitCommonControlsEx), &controls));
  char path[MAX_PATH] = {};
  ASSERT_NE(0u, GetModuleFileNameA(controls, path, MAX_PATH));
  std::string lower(path);
  // The case of a Windows path can vary, so the searches below use a lower-case copy. The cast
  // matters because tolower is undefined for negative char values.
  for (char& c : lower)
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(std::string::npos, lower.find("winsxs")) << path;
  EXPECT_NE(std::string::npos, lower.find("microsoft.windows.common-controls_6595b64144ccf1df_6."))
      << path;
}

TEST(VersionResourceTest, SaysVersion108InJapanese) {
  const std::string program = ProgramPath();
  wchar_t path[MAX_PATH] = {};
  ASSERT_NE(0, MultiByteToWideChar(CP_ACP, 0, program.c_str(), -1, path, MAX_PATH));
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_NE(0u, size);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // The major number is in the high word and the minor in the low one: 1 and 8 give 0x00010008,
  // which the text form below writes as "1.08".
  EXPECT_EQ(MAKELONG(8, 1), static_cast<LONG>(fixed->dwFileVersionMS));
  EXPECT_EQ(0u, fixed->dwFileVersionLS);
  EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);

  struct Row {
    const wchar_t* name;
    const char* expected;
  };
  const Row rows[] = {
      {L"FileDescription", "動画の一覧画像を作成"},
      {L"FileVersion", "1.08"},
      {L"ProductVersion", "1.08"},
      {L"ProductName", "Pindarel"},
      {L"OriginalFilename", "Pindarel.exe"},
      {L"Comments", "動画ファイルから一定間隔でフレームを取り出し、一枚の一覧画像にします"},
  };
  // A wide name would print as a mere address in this narrow stream, so a failure shows the code
  // of its first letter.
  for (const Row& row : rows)
    EXPECT_EQ(row.expected, VersionString(info, row.name)) << static_cast<int>(row.name[0]);

  // Japanese, Unicode.
  DWORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, 4u);
  // The language is the low word and the code page the high one, so the expected value is
  // 0x04B00411.
  EXPECT_EQ(MAKELONG(0x0411, 1200), static_cast<LONG>(translation[0]));
}

}  // namespace
