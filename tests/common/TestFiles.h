#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What TestFolder::ReadFile gives for a file that cannot be read.
extern const char kMissingFile[];

// The whole file, or `whenMissing` when it cannot be opened.
std::string ReadWholeFile(const std::string& path, const std::string& whenMissing = "");
// Writes the file anew with exactly `bytes`; true when all of them were written.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Makes a file of exactly `size` bytes; sparse, so large sizes take no disk. True on success.
bool MakeFileOfSize(const std::string& path, uint64_t size);
// Names of the files (not folders) directly in `folder`, in directory order.
std::vector<std::string> FilesIn(const std::string& folder);
// Deletes `folder` with everything in it, read-only entries included.
void RemoveTree(const std::string& folder);

// An environment variable's value, "" when it is unset. From the C runtime's copy of the
// environment: Wine's GetEnvironmentVariableA cuts a Japanese value short.
std::string EnvironmentText(const char* name);

// The current folder, and the folder of this test program, without a trailing separator.
std::string WorkingFolder();
std::string TestProgramFolder();
// Where the build put Pindarel.exe, its DLLs and ReadMe.txt: the folder above the test program's.
std::string BuiltProgramFolder();

// Movies made by scripts/make-test-movies.sh: their folder, or "" when PINDAREL_TEST_MOVIES is
// unset; the full path of one of them, also "" when it is unset.
std::string TestMovieFolder();
std::string TestMovie(const char* name);
