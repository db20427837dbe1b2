/*
 * Defines the shared messages, whose bytes follow the compiler's execution character set.
 */
#include "capture/CaptureTexts.h"

const char CaptureTexts::kUnsupportedFormat[] = "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです";
const char CaptureTexts::kNoVideo[] = "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません";
