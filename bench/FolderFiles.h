#pragma once

#include <string>
#include <vector>

// The files of `folder` (no subfolders), in name order as a folder run queues them.
std::vector<std::string> FolderFiles(const std::string& folder);
