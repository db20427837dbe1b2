#pragma once
#include <windows.h>

#include <string>

#include "tests/common/TestFolder.h"

// While it lasts, the process's standard output and error go to files of a test folder of its
// own, so that what an unattended run writes can be read back; the old handles come back at its
// end. Set up before the streams are opened (Notifier::UseStandardStreams).
class StreamsToFiles {
 public:
  StreamsToFiles();
  ~StreamsToFiles();
  StreamsToFiles(const StreamsToFiles&) = delete;
  StreamsToFiles& operator=(const StreamsToFiles&) = delete;

  // Whether both files could be made.
  bool Ready() const { return output_ != INVALID_HANDLE_VALUE && error_ != INVALID_HANDLE_VALUE; }
  // What was written so far, read beside the handle that still writes.
  std::string Output() const { return Read("output.txt"); }
  std::string Errors() const { return Read("error.txt"); }

 private:
  std::string Read(const char* name) const;
  HANDLE Create(const char* name) const;

  TestFolder folder_{"standard_streams"};
  HANDLE oldOutput_ = nullptr;
  HANDLE oldError_ = nullptr;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  HANDLE error_ = INVALID_HANDLE_VALUE;
};
