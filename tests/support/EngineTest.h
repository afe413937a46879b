#pragma once
// Shared helpers of the engine tests: capture of failed assertions and of log lines, and
// temporary folders.

#include <string>
#include <vector>

#include "core/Kernel.h"
#include "core/Object.h"

namespace testing_support {

// Records every assertion reported through the Kernel while it lives.
class AssertCapture {
 public:
  AssertCapture();
  ~AssertCapture();
  AssertCapture(const AssertCapture&) = delete;
  AssertCapture& operator=(const AssertCapture&) = delete;

  const std::vector<std::string>& Expressions() const;
  const std::vector<std::string>& Locations() const;
  bool Saw(const std::string& expression) const;

 private:
  AssertHandler m_previous;
};

// Lines written to the Kernel's log after construction. The test program opens the log once,
// in a temporary folder, before any test runs.
class LogCapture {
 public:
  LogCapture();
  std::vector<std::string> Lines() const;
  // The message part of each line (after the fixed-width prefix).
  std::vector<std::string> Messages() const;
  bool Contains(const std::string& text) const;
  // The messages that report a failure: those naming an error, something that cannot be
  // opened, read, parsed or found, or that failed.
  std::vector<std::string> Failures() const;

 private:
  long m_start;
};

// The message part of a log line (after the fixed-width prefix).
std::string LogMessage(const std::string& line);

// The absolute path of the test program's log file.
std::string TestLogPath();

// "<id> <name>" of every thread of the program but the calling one.
std::vector<std::string> OtherThreads();

// A fresh folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string m_path;
};

std::string ReadFile(const std::string& path);

// An object tree as text, for comparing trees: name:Class(children), "@" in place of ":"
// marking an object read from an extern reference.
std::string DescribeTree(const Object* object);

}  // namespace testing_support
