// The wide-path file open, the C streams' descriptors and handles, the read by handle and what
// the system knows of an open file.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <windows.h>

#include "kernel32/Paths.h"

namespace {

struct OpenMode {
  int flags = 0;
  const char* stdioMode = nullptr;
};

// Accepts the modes of the C library ("r", "w", "a", each with an optional '+', 'b' or 't'
// in any order); anything else is refused rather than guessed at.
bool ParseMode(const WCHAR* mode, OpenMode& out) {
  if (!mode) return false;
  WCHAR kind = mode[0];
  bool plus = false;
  for (const WCHAR* p = mode + 1; *p; ++p) {
    if (*p == u'+') {
      if (plus) return false;
      plus = true;
    } else if (*p != u'b' && *p != u't') {
      return false;
    }
  }
  switch (kind) {
    case u'r':
      out.flags = plus ? O_RDWR : O_RDONLY;
      out.stdioMode = plus ? "r+" : "r";
      return true;
    case u'w':
      out.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      out.stdioMode = plus ? "w+" : "w";
      return true;
    case u'a':
      out.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      out.stdioMode = plus ? "a+" : "a";
      return true;
    default:
      return false;
  }
}

}  // namespace

FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
  OpenMode parsed;
  if (!filename || !filename[0] || !ParseMode(mode, parsed)) {
    errno = EINVAL;
    return nullptr;
  }
  std::string path = host::ResolvePath(filename);
  // Data files are regular files. A named pipe would hold the reader until someone writes to
  // it and a device would feed it forever, so neither is opened at all; the non-blocking open
  // covers one that appears between the look and the open.
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return nullptr;
  }
  // Files the program creates are private to the user.
  int fd = open(path.c_str(), parsed.flags | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* file = fdopen(fd, parsed.stdioMode);
  if (!file) {
    int saved = errno;
    close(fd);
    errno = saved;
  }
  return file;
}

int _fileno(FILE* stream) { return stream ? fileno(stream) : -1; }

// A file handle of this platform is the descriptor itself.
intptr_t _get_osfhandle(int fd) {
  if (fd < 0) {
    errno = EBADF;
    return (intptr_t)-1;
  }
  return (intptr_t)fd;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  const intptr_t fd = (intptr_t)hFile;
  if (hFile == INVALID_HANDLE_VALUE || fd < 0 || fd > INT_MAX) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpBuffer && nNumberOfBytesToRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint64_t offset = lpOverlapped ? ((uint64_t)lpOverlapped->OffsetHigh << 32) | lpOverlapped->Offset : 0;
  if (offset > (uint64_t)INT64_MAX - nNumberOfBytesToRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char* out = static_cast<char*>(lpBuffer);
  DWORD done = 0;
  // The system may hand back less than asked before the end: read on until the count or the end.
  while (done < nNumberOfBytesToRead) {
    const size_t want = nNumberOfBytesToRead - done;
    const ssize_t got =
        lpOverlapped ? pread((int)fd, out + done, want, (off_t)(offset + done)) : read((int)fd, out + done, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetLastError(errno == EBADF ? ERROR_INVALID_HANDLE : ERROR_READ_FAULT);
      return FALSE;
    }
    if (got == 0) break;
    done += (DWORD)got;
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  if (lpOverlapped) {
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = done;
    if (done == 0 && nNumberOfBytesToRead > 0) {
      SetLastError(ERROR_HANDLE_EOF);
      return FALSE;
    }
  }
  return TRUE;
}

namespace {

// 100 ns units from 1601-01-01 to the Unix epoch.
const uint64_t kUnixEpochIn100ns = 116444736000000000ull;

FILETIME FileTimeOf(const struct timespec& t) {
  const uint64_t units = kUnixEpochIn100ns + (uint64_t)t.tv_sec * 10000000ull + (uint64_t)t.tv_nsec / 100;
  return {(DWORD)units, (DWORD)(units >> 32)};
}

}  // namespace

BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
  const intptr_t fd = (intptr_t)hFile;
  if (hFile == INVALID_HANDLE_VALUE || fd < 0 || fd > INT_MAX) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpFileInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  if (fstat((int)fd, &st) != 0) {
    SetLastError(errno == EBADF ? ERROR_INVALID_HANDLE : ERROR_READ_FAULT);
    return FALSE;
  }
  BY_HANDLE_FILE_INFORMATION& info = *lpFileInformation;
  info.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  info.ftCreationTime = FileTimeOf(st.st_ctim);
  info.ftLastAccessTime = FileTimeOf(st.st_atim);
  info.ftLastWriteTime = FileTimeOf(st.st_mtim);
  info.dwVolumeSerialNumber = (DWORD)st.st_dev;
  info.nFileSizeHigh = (DWORD)((uint64_t)st.st_size >> 32);
  info.nFileSizeLow = (DWORD)st.st_size;
  info.nNumberOfLinks = (DWORD)st.st_nlink;
  info.nFileIndexHigh = (DWORD)((uint64_t)st.st_ino >> 32);
  info.nFileIndexLow = (DWORD)st.st_ino;
  return TRUE;
}
