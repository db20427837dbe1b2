// Movies whose names code page 932 could not carry, read through DirectShow, the engine that got
// "cafe ? ??.mp4" once: each sheet is named after its movie and its header carries the name.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "base/FileHelpers.h"
#include "capture/DirectShowSource.h"
#include "capture/MovieJob.h"
#include "capture/SheetCanvas.h"
#include "gtest/gtest.h"
#include "imaging/DibImage.h"
#include "imaging/HeaderPainter.h"
#include "sheet/HeaderText.h"
#include "sheet/MovieSummary.h"
#include "tests/common/UnicodeNames.h"

namespace {

// The header band `lines` make on a sheet as wide as `sheet`, painted apart from the worker.
bool PaintBand(const std::vector<std::string>& lines,
               const DibImage& sheet,
               DibImage& band,
               int& height) {
  HeaderPainter painter;
  if (!painter.SetUp(sheet.Width()))
    return false;
  std::vector<std::string> shortened;
  for (size_t line = 0; line < lines.size(); ++line) {
    const int index = static_cast<int>(line);
    shortened.push_back(HeaderText::Shorten(
        lines[line], painter.Room(),
        [&painter, index](const char* text) { return painter.Measure(index, text); }));
  }
  height = painter.Height(static_cast<int>(shortened.size()));
  return band.Create(sheet.Width(), sheet.Height(), 24, nullptr) && painter.Paint(band, shortened);
}

bool SameRows(const DibImage& a, const DibImage& b, int rows) {
  for (int y = 0; y < rows; ++y) {
    if (std::memcmp(a.PixelAddress(0, y), b.PixelAddress(0, y), a.Width() * 3) != 0)
      return false;
  }
  return true;
}

// What the header says of `path`, as DirectShow describes the movie, its name given apart.
std::vector<std::string> HeaderLinesOf(const std::string& path, const std::string& name) {
  MovieSummary summary;
  RunOnOwnThread([&] {
    DirectShowSource source;
    TextBuffer failure;
    ASSERT_TRUE(source.Open(path.c_str(), failure)) << failure.Chars();
    summary.fileName = name;
    summary.fileBytes = static_cast<int64_t>(FileSizeOf(path.c_str()));
    LONGLONG earliest = 0;
    source.SeekableRange(earliest, summary.duration);
    summary.width = source.ShownSize().cx;
    summary.height = source.ShownSize().cy;
    source.DescribeStreams(summary);
    source.Close();
  });
  return HeaderText::Lines(summary);
}

class UnicodeNamesWorker : public WorkerFixture {
 protected:
  UnicodeNamesWorker() : WorkerFixture("unicode-names-sheets") {}
};

// A folder run's sheet named after the movie with its extension and size, and a header, for each
// name in a folder whose own name is as unusual.
TEST_F(UnicodeNamesWorker, EachSheetIsNamedAfterItsMovieAndItsHeaderCarriesTheName) {
  TestFolder movies(kUnicodeFolderName);
  for (const UnicodeMovieName& movie : UnicodeMovieNames()) {
    SCOPED_TRACE(movie.label);
    ASSERT_TRUE(movies.CopyIn(TestMovie(movie.clip), movie.name));
    MovieJob job;
    FillFileJob(job, movies.PathOf(movie.name), output_, observer_);
    MakeFolderRunJob(job, movies.path, movie.name);
    job.naming.dirExFlag = kDirExFlagExtAndSize;
    job.headerBand = true;

    const WorkerRun run = Run(job);
    ASSERT_TRUE(run.ended);
    EXPECT_TRUE(run.boxes.empty()) << (run.boxes.empty() ? "" : run.boxes[0].text);
    const std::string name = movie.name;
    const size_t period = name.rfind('.');
    const uint64_t kib = FileSizeOf(movies.PathOf(movie.name).c_str()) >> 10;
    const std::string sheetName = name.substr(0, period) + "[" + name.substr(period + 1) + "][" +
                                  std::to_string(kib) + "KB].bmp";
    EXPECT_EQ(std::vector<std::string>{sheetName}, FilesIn(output_));
    EXPECT_TRUE(IsBmpOfSheet(output_ + "\\" + sheetName, sheet_.Image()));
    DeleteFileA((output_ + "\\" + sheetName).c_str());

    // The band is exactly the one its lines paint, and a name lost on the way paints another.
    const std::vector<std::string> lines = HeaderLinesOf(movies.PathOf(movie.name), movie.name);
    ASSERT_FALSE(lines.empty());
    DibImage expected;
    int band = 0;
    ASSERT_TRUE(PaintBand(lines, sheet_.Image(), expected, band));
    ASSERT_GT(band, 0);
    EXPECT_TRUE(SameRows(sheet_.Image(), expected, band));
    std::vector<std::string> lost = lines;
    lost[0] = "cafe ? ??.mp4";
    DibImage other;
    ASSERT_TRUE(PaintBand(lost, sheet_.Image(), other, band));
    EXPECT_FALSE(SameRows(sheet_.Image(), other, band));
  }
}

}  // namespace
