#pragma once

// Texts the program shows that tests in more than one folder compare with, in code page 932.
// Written out here rather than taken from the program, so a changed text fails the tests.

// The effect list of the main dialog in its order; the index is the effect number.
constexpr int kEffectNameCount = 6;
extern const char* const kEffectNames[kEffectNameCount];

extern const char kStartingTitle[];  // "DirectShow初期化中..."
// How the preview's titles begin while it fills and once the sheet is saved.
extern const char kFillingTitlePrefix[];  // "出力中..."
extern const char kSavedTitlePrefix[];    // "出力完了 "
extern const char kSaveFailed[];          // "画像の保存に失敗"
extern const char kOverwriteQuestion[];  // "ファイルが存在します。\n上書きしますか？"
extern const char kConfirmCaption[];  // "確認"

// The main dialog's checks of its fields before a run.
extern const char kInputMissing[];  // "動画ﾌｧｲﾙ/ﾌｫﾙﾀﾞを指定してください"
extern const char kOutputFolderMissing[];  // "画像出力ﾌｫﾙﾀﾞを指定してください"
extern const char kSizeMissing[];  // "幅と高さは0以上の値を入力してください"

extern const char kMovieFolderTitle[];  // "動画フォルダ": title of the folder browser
