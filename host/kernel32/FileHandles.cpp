// kernel32: folders, the moves and deletes of files, and files written by handle.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <host_test.h>
#include <windows.h>

#include "kernel32/Paths.h"
#include "testing/Resets.h"

namespace host {

namespace {

// An empty decider lets every call through. Calls are counted only while one is set, writes,
// flushes and moves in one sequence.
std::function<bool(test::FileCall, size_t)> g_fileDecider;
size_t g_fileCalls = 0;

// False when a test's decider fails this call; the error is then that of a full disk.
bool Allowed(test::FileCall call) {
  if (!g_fileDecider) return true;
  if (g_fileDecider(call, g_fileCalls++)) return true;
  // Only a refused write reports a full disk; a refused flush or move reports ERROR_WRITE_FAULT.
  SetLastError(call == test::FileCall::kWrite ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
  return false;
}

// Errors not listed become ERROR_WRITE_FAULT. ENOENT alone cannot say whether the file or its
// folder is missing, so callers that need the difference use MissingPathError instead.
DWORD ErrorOf(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST:
    case ENOTEMPTY: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
    case ENAMETOOLONG: return ERROR_INVALID_PARAMETER;
    default: return ERROR_WRITE_FAULT;
  }
}

// Returns FALSE so that a BOOL function can set the error and leave in one statement.
BOOL Fail(int error) {
  SetLastError(ErrorOf(error));
  return FALSE;
}

// A missing folder on the way is "path not found", as Windows tells it from a missing file.
DWORD MissingPathError(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // A bare name lies in the working directory and "/x" in the root, so no folder on the way has to
  // be looked for.
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  return stat(path.substr(0, slash).c_str(), &st) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// lstat does not follow links, so a link to a folder is not a folder here and can be deleted or
// replaced like a file.
bool IsDirectory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes a rename durable: the folder entry itself is synced.
bool SyncFolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // "x" gives ".", "/x" gives "/" and "/a/b" gives "/a".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Sets *error only when it returns false. The caller gets errno this way because the clean-up
// below may overwrite it.
bool MoveWithoutReplacing(const std::string& from, const std::string& to, int* error) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS are taken as "flag not supported" and lead to the fallback. Any other error,
  // such as EEXIST for a taken target, is final.
  if (errno != EINVAL && errno != ENOSYS) {
    *error = errno;
    return false;
  }
  // A file system without the no-replace rename: a hard link never replaces either.
  if (link(from.c_str(), to.c_str()) != 0) {
    *error = errno;
    return false;
  }
  // After the link the file has both names. If the old one cannot be removed, the new one is taken
  // back, so a failed move does not leave two.
  if (unlink(from.c_str()) != 0) {
    *error = errno;
    unlink(to.c_str());
    return false;
  }
  return true;
}

// Gives -1 for anything that cannot be a descriptor. The upper bound is checked before the cast to
// int, which would otherwise turn 0x100000003 into descriptor 3.
int DescriptorOf(HANDLE hFile) {
  intptr_t fd = (intptr_t)hFile;
  return hFile == INVALID_HANDLE_VALUE || fd < 0 || fd > INT32_MAX ? -1 : (int)fd;
}

}  // namespace

namespace test {

// The count restarts, so the new decider sees its first call as index 0.
void InterceptFileWrites(std::function<bool(FileCall call, size_t index)> decider) {
  g_fileDecider = std::move(decider);
  g_fileCalls = 0;
}

}  // namespace test

void ResetFileHooks() { test::InterceptFileWrites(nullptr); }

}  // namespace host

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  if (!lpPathName || !*lpPathName) return host::Fail(ENOENT);
  std::string path = host::ResolvePath(lpPathName);
  if (mkdir(path.c_str(), 0700) == 0) return TRUE;
  // mkdir makes one level only, so ENOENT here means a missing parent, and ErrorOf would report it
  // as a missing file.
  if (errno == ENOENT) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return host::Fail(errno);
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  return MoveFileExW(lpExistingFileName, lpNewFileName, 0);
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  // Flags other than these two are refused rather than ignored, so a caller does not get a move
  // with different semantics than it asked for.
  if (!lpExistingFileName || !*lpExistingFileName || !lpNewFileName || !*lpNewFileName ||
      (dwFlags & ~(DWORD)(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string from = host::ResolvePath(lpExistingFileName);
  std::string to = host::ResolvePath(lpNewFileName);
  // Asked before the file system is touched, so a refused move leaves both names as they were.
  if (!host::Allowed(host::test::FileCall::kMove)) return FALSE;
  struct stat st;
  // Looking at the source first gives it its own error: an ENOENT from the rename below is then
  // put down to the target's folder. lstat lets a link with a missing target be moved too.
  if (lstat(from.c_str(), &st) != 0) {
    SetLastError(errno == ENOENT ? host::MissingPathError(from) : host::ErrorOf(errno));
    return FALSE;
  }
  if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
    // Windows replaces files only, never a folder.
    if (host::IsDirectory(to)) return host::Fail(EACCES);
    if (rename(from.c_str(), to.c_str()) != 0) {
      SetLastError(errno == ENOENT ? host::MissingPathError(to) : host::ErrorOf(errno));
      return FALSE;
    }
  } else {
    int error = 0;
    if (!host::MoveWithoutReplacing(from, to, &error)) {
      SetLastError(error == ENOENT ? host::MissingPathError(to) : host::ErrorOf(error));
      return FALSE;
    }
  }
  // The rename has already taken place here, so FALSE from this line does not mean the file is
  // still under its old name.
  if ((dwFlags & MOVEFILE_WRITE_THROUGH) && !host::SyncFolderOf(to)) return host::Fail(errno);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  if (!lpFileName || !*lpFileName) return host::Fail(ENOENT);
  std::string path = host::ResolvePath(lpFileName);
  // A folder is answered with ERROR_ACCESS_DENIED before unlink is tried.
  if (host::IsDirectory(path)) return host::Fail(EACCES);
  if (unlink(path.c_str()) == 0) return TRUE;
  if (errno == ENOENT) {
    SetLastError(host::MissingPathError(path));
    return FALSE;
  }
  return host::Fail(errno);
}

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD, HANDLE) {
  // The access must be exactly GENERIC_WRITE, and the two dispositions accepted both create a
  // missing file. The share mode, attributes and template are ignored.
  if (!lpFileName || !*lpFileName || dwDesiredAccess != GENERIC_WRITE ||
      (dwCreationDisposition != CREATE_NEW && dwCreationDisposition != CREATE_ALWAYS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = host::ResolvePath(lpFileName);
  if (host::IsDirectory(path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // O_EXCL makes the check for an existing file and its creation one step, so two creators cannot
  // both succeed. O_TRUNC empties an existing file at once. New files are private to the user.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (dwCreationDisposition == CREATE_NEW ? O_EXCL : O_TRUNC);
  int fd = open(path.c_str(), flags, 0600);
  if (fd < 0) {
    // An existing file is ERROR_FILE_EXISTS here, while ErrorOf gives ERROR_ALREADY_EXISTS, the
    // answer for folders and moves.
    if (errno == EEXIST)
      SetLastError(ERROR_FILE_EXISTS);
    else
      SetLastError(errno == ENOENT ? host::MissingPathError(path) : host::ErrorOf(errno));
    return INVALID_HANDLE_VALUE;
  }
  // The handle is the descriptor itself, which the caller owns until CloseHandle.
  return (HANDLE)(intptr_t)fd;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  // Cleared first, so that an early failure does not leave an old count with the caller.
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  int fd = host::DescriptorOf(hFile);
  if (fd < 0) return host::Fail(EBADF);
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The decider is asked once per WriteFile, however many system writes the loop needs.
  if (!host::Allowed(host::test::FileCall::kWrite)) return FALSE;
  const char* bytes = static_cast<const char*>(lpBuffer);
  DWORD done = 0;
  // write may take fewer bytes than offered, so the loop goes on from done. A count of 0 skips it
  // and succeeds.
  while (done < nNumberOfBytesToWrite) {
    ssize_t n = write(fd, bytes + done, nNumberOfBytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 would repeat without end, so it is treated as a full disk. The bytes written
    // before the failure are still reported.
    if (n <= 0) {
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
      return host::Fail(n < 0 ? errno : ENOSPC);
    }
    done += (DWORD)n;
  }
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
  return TRUE;
}

// WriteFile buffers nothing in the process, so only the system's cache has to be pushed out, which
// fsync does.
BOOL FlushFileBuffers(HANDLE hFile) {
  int fd = host::DescriptorOf(hFile);
  if (fd < 0) return host::Fail(EBADF);
  if (!host::Allowed(host::test::FileCall::kFlush)) return FALSE;
  if (fsync(fd) != 0) return host::Fail(errno);
  return TRUE;
}

BOOL CloseHandle(HANDLE hObject) {
  int fd = host::DescriptorOf(hObject);
  if (fd < 0) return host::Fail(EBADF);
  // The descriptor is gone even when close reports an error.
  if (close(fd) != 0 && errno != EINTR) return host::Fail(errno);
  return TRUE;
}
