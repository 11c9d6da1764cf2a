/*
 * Remembers the current folder before entering the temporary one, and leaves it before m_dir
 * deletes it.
 */
#include "WorkingFolder.h"

#include <filesystem>

WorkingFolder::WorkingFolder() : m_previous(std::filesystem::current_path().string()) {
  std::filesystem::current_path(m_dir.Path());
}

WorkingFolder::~WorkingFolder() {
  std::error_code ec;
  std::filesystem::current_path(m_previous, ec);
}
