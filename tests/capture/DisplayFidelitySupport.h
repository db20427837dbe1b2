#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WorkerTestSupport.h"
#include "gtest/gtest.h"

class DibImage;
class FrameSource;
class SheetCanvas;

// The movies of scripts/make-test-movies.sh's fidelity folder, each on a one-cell sheet at the
// size it is shown at, read back as a player would show them: colour matrix and range, HDR
// brought to SDR, pixel shape, turn and mirror, and interlaced pictures deinterlaced. Each
// engine's test reads them through its own source.

enum class Corner { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
// Where the stored picture's left half (red) shows.
enum class Side { kLeft, kRight, kTop, kBottom };

struct FidelityCase {
  const char* movie;
  SIZE shown;
  // Patches and white square, or the moving bar.
  bool patches;
  Side red;
  Corner marker;
  int tolerance;
  // DirectShow reads it right: no MPEG stream, plain colour facts only. Not full range: Wine's
  // GStreamer stretches it as if limited (red 209, green 49, blue 28 for 200, 60, 40).
  bool directShow;
};

// Each movie of the folder with what it must show.
const std::vector<FidelityCase>& FidelityCases();

using SourceMaker = std::function<std::unique_ptr<FrameSource>()>;

class DisplayFidelityTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A sheet of two cells side by side (two moments: every picture, not only the first, must be
  // right) of the row's movie at `percent` of its frame, through a new source from `make`; the
  // worker must save it without a word.
  void MakeSheet(const SourceMaker& make,
                 const FidelityCase& row,
                 int percent,
                 SheetCanvas& sheet,
                 std::string& engine);

  // Every sheet the row asks for, each of its cells checked as a player would show the movie.
  void ExpectShownAsAPlayerDoes(const SourceMaker& make, const FidelityCase& row);

  // Cell `cell` of a sheet of cells side by side, as an image of its own.
  static bool CellOf(const DibImage& sheet, int cell, DibImage& image);

  WorkerBench bench_{"fidelity-sheets"};
};
