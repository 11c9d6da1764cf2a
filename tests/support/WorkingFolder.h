// Runs a test inside its own temporary working folder and goes back afterwards: the program
// finds its data folder and writes its log relative to the working folder.
#pragma once

#include <string>

#include "TempDir.h"

class WorkingFolder {
 public:
  WorkingFolder();
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  const TempDir& Dir() const { return m_dir; }

 private:
  TempDir m_dir;
  std::string m_previous;
};
