#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// What a sheet's header tells of its movie.
struct MovieSummary {
  std::string fileName;    // UTF-8, without the folder
  int64_t fileBytes = -1;  // -1 when unknown
  LONGLONG duration = 0;   // 100-ns units
  int width = 0;           // the size the pictures are shown at
  int height = 0;
  // Frames a second as a fraction; 0/0 when unknown.
  int rateNumerator = 0;
  int rateDenominator = 0;
  std::string videoCodec;  // empty when unknown
  std::string audioCodec;  // empty when the movie has no sound (or it is unknown)
};
