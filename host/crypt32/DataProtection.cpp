// crypt32: data protection over libsodium's secretbox with a key file of the user's own.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sodium.h>

#include <wincrypt.h>
#include <windows.h>

#include "kernel32/Environment.h"

namespace host {

namespace {

// A protected block: the mark, the nonce, then the authenticated cipher text.
const char kMark[4] = {'K', 'H', 'P', '1'};
// With libsodium's 24-byte nonce the header is 4 + 24 = 28 bytes, and the 16-byte authentication
// tag brings the overhead to 44.
const size_t kHeaderBytes = sizeof kMark + crypto_secretbox_NONCEBYTES;
const size_t kOverheadBytes = kHeaderBytes + crypto_secretbox_MACBYTES;
// Secrets are small; anything this large is not one of ours.
const DWORD kLargestSecret = 1u << 24;

const char kKeyFolder[] = "/kestrin-host";
const char kKeyFile[] = "/data-protection.key";

struct Key {
  unsigned char bytes[crypto_secretbox_KEYBYTES];
  // Wipes the key on every way out of a function that holds one, early returns included.
  ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

bool MakeFolders(const std::string& path) {
  // Starts past the leading slash and makes each parent in turn: "/a/b/c" makes "/a" and "/a/b"
  // here, and the full path after the loop.
  for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (part.empty()) continue;
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // An existing name is accepted above even if it is a file, so the last step checks that the path
  // really is a folder.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const unsigned char* bytes, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, bytes, n);
    // An interrupted write is tried again, and a short one continues from where it stopped.
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= (size_t)done;
  }
  return true;
}

// Only a regular file of the user's, of exactly the key's size, is a key.
bool ReadKey(const std::string& path, Key* key, bool* missing) {
  *missing = false;
  // A symbolic link at the key's name fails to open with an error other than ENOENT. It thus
  // counts as present but unusable, and no key is created.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT;
    return false;
  }
  struct stat st;
  // The checks use the open descriptor, so the file that is examined is the one that is read.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            st.st_size == (off_t)sizeof key->bytes;
  size_t got = 0;
  while (ok && got < sizeof key->bytes) {
    ssize_t n = read(fd, key->bytes + got, sizeof key->bytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else got += (size_t)n;
  }
  close(fd);
  return ok;
}

// A new key is written whole to a file of its own and then linked to the key's name, which
// never replaces: of two programs making a key at once, both end up with the one that won.
bool CreateKey(const std::string& folder, const std::string& path, Key* key) {
  // The temporary file sits in the key's own folder because a hard link cannot cross file systems.
  std::string temporary = folder + "/.key-XXXXXX";
  int fd = mkostemp(&temporary[0], O_CLOEXEC);
  if (fd < 0) return false;
  Key fresh;
  randombytes_buf(fresh.bytes, sizeof fresh.bytes);
  // The bytes are flushed to disk before the link, so the key's name does not appear ahead of its
  // content.
  bool written = fchmod(fd, 0600) == 0 && WriteAll(fd, fresh.bytes, sizeof fresh.bytes) && fsync(fd) == 0;
  close(fd);
  bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
  // Saved at once, since the unlink below can change errno.
  int linkError = errno;
  unlink(temporary.c_str());
  if (linked) {
    memcpy(key->bytes, fresh.bytes, sizeof key->bytes);
    // Flushing the folder makes the new name itself durable. The key is already usable, so a
    // failure here is ignored.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return true;
  }
  bool missing = false;
  // EEXIST means another program linked its key first; that key is read and the fresh one is
  // dropped.
  return written && linkError == EEXIST && ReadKey(path, key, &missing);
}

bool UserKey(bool create, Key* key, DWORD* error) {
  *error = ERROR_FILE_NOT_FOUND;
  std::string base = UserDataFolder();
  if (base.empty()) return false;
  std::string folder = base + kKeyFolder;
  std::string path = folder + kKeyFile;
  bool missing = false;
  if (ReadKey(path, key, &missing)) return true;
  // A key file that exists but cannot be used is never replaced, because a new key could not open
  // the blocks made with the old one.
  if (!missing) {
    *error = ERROR_INVALID_DATA;
    return false;
  }
  // Unprotecting passes false: without a stored key there is nothing a new one could open.
  if (!create) return false;
  *error = ERROR_ACCESS_DENIED;
  return MakeFolders(folder) && CreateKey(folder, path, key);
}

// sodium_init answers 1 when the library is already initialised, so repeated calls count as
// success.
bool StartSodium() { return sodium_init() >= 0; }

BOOL Refuse(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool ValidCall(const DATA_BLOB* in, const DATA_BLOB* entropy, DWORD flags, const DATA_BLOB* out, DWORD* error) {
  *error = ERROR_INVALID_PARAMETER;
  if (!in || !out || (in->cbData && !in->pbData)) return false;
  *error = ERROR_NOT_SUPPORTED;
  // Entropy and other flags are refused rather than ignored, so a caller is not led to think they
  // took effect.
  if (entropy || (flags & ~(DWORD)CRYPTPROTECT_UI_FORBIDDEN)) return false;
  return true;
}

}  // namespace

}  // namespace host

BOOL CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR, DATA_BLOB* pOptionalEntropy, PVOID, CRYPTPROTECT_PROMPTSTRUCT*,
                      DWORD dwFlags, DATA_BLOB* pDataOut) {
  DWORD error = 0;
  if (!host::ValidCall(pDataIn, pOptionalEntropy, dwFlags, pDataOut, &error)) return host::Refuse(error);
  // The limit also keeps the size computed below within a DWORD.
  if (pDataIn->cbData > host::kLargestSecret) return host::Refuse(ERROR_INVALID_PARAMETER);
  if (!host::StartSodium()) return host::Refuse(ERROR_NOT_SUPPORTED);
  host::Key key;
  if (!host::UserKey(true, &key, &error)) return host::Refuse(error);

  // A secret of 100 bytes makes a block of 144.
  const size_t size = host::kOverheadBytes + pDataIn->cbData;
  BYTE* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
  if (!block) return host::Refuse(ERROR_NOT_ENOUGH_MEMORY);
  memcpy(block, host::kMark, sizeof host::kMark);
  unsigned char* nonce = block + sizeof host::kMark;
  // Each block needs its own nonce, since secretbox must not use one twice with the same key. It
  // is not secret and is stored in the block.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(block + host::kHeaderBytes, pDataIn->pbData, pDataIn->cbData, nonce, key.bytes);
  // The output is filled in only on success. The block comes from LocalAlloc, so the caller
  // releases it with LocalFree.
  pDataOut->cbData = (DWORD)size;
  pDataOut->pbData = block;
  return TRUE;
}

BOOL CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy, PVOID,
                        CRYPTPROTECT_PROMPTSTRUCT*, DWORD dwFlags, DATA_BLOB* pDataOut) {
  if (ppszDataDescr) *ppszDataDescr = nullptr;
  DWORD error = 0;
  if (!host::ValidCall(pDataIn, pOptionalEntropy, dwFlags, pDataOut, &error)) return host::Refuse(error);
  // The length is tested first, so the comparison and the offsets below stay inside the input.
  if (pDataIn->cbData < host::kOverheadBytes || memcmp(pDataIn->pbData, host::kMark, sizeof host::kMark) != 0)
    return host::Refuse(ERROR_INVALID_DATA);
  if (!host::StartSodium()) return host::Refuse(ERROR_NOT_SUPPORTED);
  host::Key key;
  if (!host::UserKey(false, &key, &error)) return host::Refuse(error);

  const size_t size = pDataIn->cbData - host::kOverheadBytes;
  BYTE* plain = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED, size));
  if (!plain) return host::Refuse(ERROR_NOT_ENOUGH_MEMORY);
  const unsigned char* nonce = pDataIn->pbData + sizeof host::kMark;
  // The tag is verified as part of opening: an altered block or one made with another key fails,
  // and the buffer is released without reaching the caller.
  if (crypto_secretbox_open_easy(plain, pDataIn->pbData + host::kHeaderBytes, pDataIn->cbData - host::kHeaderBytes,
                                 nonce, key.bytes) != 0) {
    LocalFree(plain);
    return host::Refuse(ERROR_INVALID_DATA);
  }
  pDataOut->cbData = (DWORD)size;
  pDataOut->pbData = plain;
  return TRUE;
}
