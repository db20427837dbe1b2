#pragma once
#include <windows.h>

#include <string>

// A damaged 10-bit H.264 MKV found by fuzzing: Wine's DirectShow reads its first cells, then a
// cue never finishes and stopping the graph does not return for minutes, while FFmpeg's
// libraries read the whole file in under a second. Its path in the source tree, as Windows names
// it.
std::string StuckMoviePath();
// A file of the fixtures folder beside this source (`relative` with forward slashes), as Windows
// names it.
std::string FixturePath(const char* relative);

// What a test run in a process of its own printed.
struct ChildRun {
  // The process ended within the limit; it was ended the hard way otherwise.
  bool ended = false;
  std::string output;
};

// Runs the test `name` of this test program (a DISABLED_ one, skipped in the program's own run)
// in a new process, `limitMs` at most. Under Wine 8 a process that ends while a thread of it is
// stuck in a GStreamer call crashes on its way out; the tests that leave such a thread behind run
// apart and are judged by what they print, not by how their process ended.
ChildRun RunTestInChild(const std::string& name, DWORD limitMs);
// Runs the test `name` in a child as RunTestInChild does and expects it to end within `limitMs`
// and pass; the child's "stuck movie:" line, if any, is printed for the log.
void ExpectPassesInChild(const std::string& name, DWORD limitMs);
