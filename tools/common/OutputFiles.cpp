/*
 * Writes a set of files so that their targets are replaced only once all the contents are on their
 * way to disk. Create opens a temporary and records it in m_outputs, Write fills one in a single
 * call, and Commit flushes and closes them all before the first rename. The streams stay owned by
 * this class: a caller writes to the one Create returns but must not close it. RemoveTemporaries
 * clears up after a failed Commit and from the destructor.
 */
#include "OutputFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

OutputFiles::OutputFiles(std::string tool) : m_tool(std::move(tool)) {}

OutputFiles::~OutputFiles() { RemoveTemporaries(); }

bool OutputFiles::Fail(const std::string& target, const std::string& reason) {
  fprintf(stderr, "%s: cannot write %s: %s\n", m_tool.c_str(), target.c_str(), reason.c_str());
  return false;
}

FILE* OutputFiles::Create(const std::string& target) {
  struct stat st;
  // Commit reads this later to decide whether a target may be deleted when a later rename fails.
  const bool existed = stat(target.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    Fail(target, "it is a folder");
    return nullptr;
  }
  // Beside the target, so the rename stays inside one file system; the process id and a
  // count keep two runs (or two outputs) from sharing a name.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = target + "." + std::to_string(getpid()) + "." + std::to_string(attempt) + ".part";
    // O_EXCL makes the open fail with EEXIST instead of reusing a file, so a name already taken
    // only moves the loop to the next number.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Fail(target, strerror(errno));
      return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
      const int saved = errno;
      close(fd);
      unlink(temporary.c_str());
      Fail(target, strerror(saved));
      return nullptr;
    }
    m_outputs.push_back(Output{target, temporary, file, existed});
    return file;
  }
  Fail(target, "no free temporary name beside it");
  return nullptr;
}

bool OutputFiles::Write(const std::string& target, const std::string& bytes) {
  FILE* file = Create(target);
  if (!file) return false;
  // A failed output stays in m_outputs with its stream's error flag set, so a later Commit fails
  // as well.
  if (fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return Fail(target, strerror(errno));
  return true;
}

bool OutputFiles::Commit() {
  bool ok = true;
  for (Output& output : m_outputs) {
    bool written = !ferror(output.file) && fflush(output.file) == 0;
    // EIO stands in when errno is 0, so that a failed write still has a reason to print.
    int reason = written ? 0 : (errno ? errno : EIO);
    // Closing can report a write error too. The stream is gone whatever the result, hence the null
    // below, which stops RemoveTemporaries closing it twice.
    if (fclose(output.file) != 0 && written) {
      written = false;
      reason = errno;
    }
    output.file = nullptr;
    // Just the first failure is printed, but the loop goes on so that every stream gets closed.
    if (ok && !written) ok = Fail(output.target, strerror(reason));
  }
  if (!ok) {
    RemoveTemporaries();
    return false;
  }
  for (size_t i = 0; i < m_outputs.size(); ++i) {
    if (rename(m_outputs[i].temporary.c_str(), m_outputs[i].target.c_str()) == 0) continue;
    Fail(m_outputs[i].target, strerror(errno));
    // Outputs this run made anew are taken back; one that replaced an older file stays whole.
    for (size_t done = 0; done < i; ++done)
      if (!m_outputs[done].existed) unlink(m_outputs[done].target.c_str());
    // The first i temporaries no longer exist under their old names; dropping them leaves
    // RemoveTemporaries the one that failed and those after it.
    m_outputs.erase(m_outputs.begin(), m_outputs.begin() + (long)i);
    RemoveTemporaries();
    return false;
  }
  m_outputs.clear();
  return true;
}

void OutputFiles::RemoveTemporaries() {
  for (Output& output : m_outputs) {
    if (output.file) fclose(output.file);
    unlink(output.temporary.c_str());
  }
  m_outputs.clear();
}
