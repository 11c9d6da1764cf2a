// The files one run of a data tool writes. Each is written under a temporary name beside its
// target; Commit renames them all over their targets at the end, and a run that fails (or
// never commits) removes its temporaries, so a failed run leaves nothing behind. New files get
// the user's umask, as any file a command-line tool makes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class OutputFiles {
 public:
  // tool prefixes every message ("pak: cannot write x.pak: ...").
  explicit OutputFiles(std::string tool);
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // The temporary of target, open for writing; null (with the reason printed) when target is
  // a folder or the temporary cannot be made.
  FILE* Create(const std::string& target);
  // Create, then the bytes; false (reason printed) when they cannot be written whole.
  bool Write(const std::string& target, const std::string& bytes);
  // Closes every temporary and renames each over its target. False (reason printed) when a
  // write or a rename fails; the temporaries left are removed.
  bool Commit();

 private:
  struct Output {
    std::string target;
    std::string temporary;
    FILE* file = nullptr;
    bool existed = false;  // the target was there before this run
  };
  bool Fail(const std::string& target, const std::string& reason);
  void RemoveTemporaries();

  std::string m_tool;
  std::vector<Output> m_outputs;
};
