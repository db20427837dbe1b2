#include "app/CommandLine.h"

#include <windows.h>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// The start-up code's own lpCmdLine takes every byte from 0x80 up for a blank, which loses
// the first characters of a Japanese argument, so the line is split here.
const char* ArgumentsOf(const char* commandLine) {
  if (!commandLine)
    return "";
  const char* at = commandLine;
  if (*at == '"') {
    at = CharNextA(at);
    while (*at && *at != '"')
      at = CharNextA(at);
    if (*at == '"')
      ++at;
  } else {
    while (*at && !IsBlank(*at))
      at = CharNextA(at);
  }
  while (IsBlank(*at))
    ++at;
  return at;
}
