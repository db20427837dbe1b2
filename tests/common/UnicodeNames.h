#pragma once

#include <string>
#include <vector>

// Movie names that code page 932 could not carry, or carried with a trap: each is a copy of a
// small test clip under that name.
struct UnicodeMovieName {
  const char* label;
  const char* name;  // UTF-8
  const char* clip;  // the clip of scripts/make-test-movies.sh it is a copy of
};

// Accents and typographic quotes, Hangul, simplified Chinese, an emoji (a surrogate pair in
// UTF-16), the wave dash U+301C (which code page 932 tables map differently) and names whose
// code page 932 trail bytes were 0x5C, the backslash (ソ, 表).
const std::vector<UnicodeMovieName>& UnicodeMovieNames();
// The same names in the order a folder run takes them.
std::vector<std::string> UnicodeNamesInFolderOrder();
// A folder name of the same kind, for the folder that holds them.
extern const char kUnicodeFolderName[];
