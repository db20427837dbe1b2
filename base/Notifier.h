#pragma once

#include "base/ConsoleStream.h"

// Where the program's messages go: the standard warning box for a person at the screen, or, in an
// unattended run, lines on the standard error stream (and the paths of saved sheets on standard
// output), so that nothing waits for a click.
class Notifier {
 public:
  Notifier() = default;
  virtual ~Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // From now on nothing is shown in a box. Opens the standard streams (a stream that cannot be
  // had just loses its lines).
  void UseStandardStreams();
  bool Unattended() const { return unattended_; }

  // A warning: the standard warning box (its result) for a person; unattended, one line on the
  // error stream, "subject: text" when a subject is given, with the text's line breaks as blanks
  // (IDOK).
  virtual int Warn(const char* text, const char* subject = nullptr) const;
  // One line on standard output in an unattended run; nothing otherwise.
  virtual void Print(const char* line) const;

 protected:
  // For a notifier that stands in for an unattended one without streams of its own.
  void MarkUnattended() { unattended_ = true; }

 private:
  bool unattended_ = false;
  ConsoleStream errors_;
  ConsoleStream output_;
};
