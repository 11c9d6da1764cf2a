/*
 * Loads a whole file into a string through a 64 KiB buffer. Kind and size are checked before the
 * first read, and the size again after each block. A failure after the open closes the descriptor,
 * then goes through Fail, which fills *error and supplies the false to return.
 */
#include "InputFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

bool Fail(const std::string& path, const std::string& reason, std::string* error) {
  *error = path + ": " + reason;
  return false;
}

}  // namespace

bool ReadInputFile(const std::string& path, std::string* bytes, std::string* error, uint64_t limit) {
  bytes->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(path, strerror(errno), error);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // Kept aside because close may change errno before strerror turns it into words.
    const int saved = errno;
    close(fd);
    return Fail(path, strerror(saved), error);
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    return Fail(path, "is a folder, not a file", error);
  }
  if (S_ISREG(st.st_mode) && (uint64_t)st.st_size > limit) {
    close(fd);
    return Fail(path, "is larger than " + std::to_string(limit) + " bytes", error);
  }
  // A pipe or a device has no size: read until its end.
  if (S_ISREG(st.st_mode)) bytes->reserve((size_t)st.st_size);
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal came before any byte was read; nothing is lost by asking again.
      if (errno == EINTR) continue;
      const int saved = errno;
      close(fd);
      bytes->clear();
      return Fail(path, strerror(saved), error);
    }
    bytes->append(buffer, (size_t)n);
    // Needed beside the check above: a pipe gives no size beforehand, and a regular file can grow
    // after fstat.
    if (bytes->size() > limit) {
      close(fd);
      bytes->clear();
      return Fail(path, "is larger than " + std::to_string(limit) + " bytes", error);
    }
  }
  close(fd);
  return true;
}
