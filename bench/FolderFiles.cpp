/*
 * Walks one folder through FileFinder and sorts the names by byte value, so "B.avi" precedes
 * "a.avi"; a failed first search gives an empty list.
 */
#include "bench/FolderFiles.h"

#include <algorithm>

#include "base/FileFinder.h"
#include "base/TextBuffer.h"

std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<std::string> names;
  FileFinder finder;
  if (!finder.First((folder + "\\*.*").c_str()))
    return names;
  TextBuffer name;
  do {
    // In a do-while, continue still runs Next(), so the walk moves on.
    if (finder.IsDirectory())
      continue;
    finder.GetName(name);
    names.push_back(name.Chars());
  } while (finder.Next());
  std::sort(names.begin(), names.end());
  return names;
}
