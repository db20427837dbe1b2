#include "base/Notifier.h"

#include "base/ShowWarning.h"
#include "base/TextBuffer.h"

namespace {
const char kSubjectSeparator[] = ": ";
}  // namespace

void Notifier::UseStandardStreams() {
  unattended_ = true;
  errors_.Open(STD_ERROR_HANDLE);
  output_.Open(STD_OUTPUT_HANDLE);
}

int Notifier::Warn(const char* text, const char* subject) const {
  if (!unattended_)
    return ShowWarning(text);
  TextBuffer line;
  if (subject && subject[0]) {
    line.Assign(subject);
    line.Append(kSubjectSeparator);
  }
  const int start = line.Length();
  line.Append(text);
  // One message, one line: a script reads them line by line. No byte of a UTF-8 character but
  // the first is ever ASCII, so 0x0A is always a line feed.
  for (int at = start; at < line.Length(); ++at) {
    if (line.Chars()[at] == '\n')
      line.Chars()[at] = ' ';
  }
  errors_.WriteLine(line.Chars());
  return IDOK;
}

void Notifier::Print(const char* line) const {
  if (unattended_)
    output_.WriteLine(line);
}
