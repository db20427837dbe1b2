#pragma once

// The file type a sheet is saved as.
enum class ImageFormat { kJpeg, kBmp, kPng };
