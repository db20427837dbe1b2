#pragma once

// The messages more than one part of the capture layer gives, in one place.
struct CaptureTexts {
  // "ｻﾎﾟｰﾄされていないﾌｫｰﾏｯﾄです": the file holds no movie the engines know.
  static const char kUnsupportedFormat[];
  // "ﾋﾞﾃﾞｵﾃﾞｰﾀが取得できません": the movie has no picture to read.
  static const char kNoVideo[];
};
