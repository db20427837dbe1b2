/*
 * Holds the expected side of the tests' text comparisons, so a literal has to match what the
 * program shows to the byte, half-width kana, line break and trailing space included.
 */
#include "harness/ProgramTexts.h"

const char* const kEffectNames[kEffectNameCount] = {
    "なし", "グレイスケール", "セピアカラー", "シャープ", "ぼかし", "コントラスト強調",
};

const char kStartingTitle[] = "DirectShow初期化中...";
const char kFillingTitlePrefix[] = "出力中...";
const char kSavedTitlePrefix[] = "出力完了 ";
const char kSaveFailed[] = "画像の保存に失敗";
const char kOverwriteQuestion[] = "ファイルが存在します。\n上書きしますか？";
const char kConfirmCaption[] = "確認";

const char kInputMissing[] = "動画ﾌｧｲﾙ/ﾌｫﾙﾀﾞを指定してください";
const char kOutputFolderMissing[] = "画像出力ﾌｫﾙﾀﾞを指定してください";
const char kSizeMissing[] = "幅と高さは0以上の値を入力してください";

const char kMovieFolderTitle[] = "動画フォルダ";
