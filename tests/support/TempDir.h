// A temporary folder for one test, removed with everything in it at the end.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  // Path of a file inside the folder.
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  // Writes a file inside the folder (sub-folders are created).
  void Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string m_path;
};
