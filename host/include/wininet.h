// The WinINet calls of the program: a blocking HTTP or HTTPS GET whose body is read in pieces.
// Handles are used by one thread at a time.
#pragma once

#include <windows.h>

KESTRIN_DECLARE_HANDLE(HINTERNET);

// ---- InternetOpenW ------------------------------------------------------------------------
// PRECONFIG takes the proxy from the environment (http_proxy, https_proxy, no_proxy); loopback
// addresses are never proxied. DIRECT uses no proxy; PROXY the one named.
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3
// Refused: every call here blocks.
#define INTERNET_FLAG_ASYNC 0x10000000u

// ---- InternetOpenUrlW ---------------------------------------------------------------------
// RELOAD and PRAGMA_NOCACHE send no-cache request headers, so no cache on the way answers.
#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100u
// Redirects are followed (to http and https only) unless this is given.
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000u

// ---- options ------------------------------------------------------------------------------
// DWORD milliseconds. CONNECT limits each connection attempt; RECEIVE limits each blocking
// call as a whole (InternetOpenUrlW up to the reply's headers, each InternetReadFile), so no
// call waits on a silent server for longer. A NULL handle sets the defaults of new sessions,
// a session handle those of the URL handles opened from it afterwards, a URL handle the
// receive limit of its next reads. 0 is refused.
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

// ---- errors (GetLastError) ----------------------------------------------------------------
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122
#endif
#define ERROR_INTERNET_TIMEOUT 12002
#define ERROR_INTERNET_INTERNAL_ERROR 12004
#define ERROR_INTERNET_INVALID_URL 12005
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007
#define ERROR_INTERNET_INVALID_OPTION 12009
#define ERROR_INTERNET_BAD_OPTION_LENGTH 12010
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018
#define ERROR_INTERNET_CANNOT_CONNECT 12029
#define ERROR_INTERNET_CONNECTION_ABORTED 12030
#define ERROR_INTERNET_CONNECTION_RESET 12031
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152
#define ERROR_HTTP_REDIRECT_FAILED 12156
#define ERROR_INTERNET_SECURE_CHANNEL_ERROR 12157
#define ERROR_INTERNET_SEC_INVALID_CERT 12169

// A session: no traffic yet. lpszAgent (may be NULL: no User-Agent) is sent with every request.
HINTERNET InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy, LPCWSTR lpszProxyBypass,
                        DWORD dwFlags);

// Sends a GET for an http:// or https:// address (certificates checked) and waits for the
// reply's headers; any status, an error page included, gives a handle whose body can be read.
// lpszHeaders (may be NULL) holds extra request lines separated by CR LF; dwHeadersLength is
// its length in units, or (DWORD)-1 up to the terminator. Characters not allowed in an address
// (spaces, controls, non-ASCII) are percent-encoded. NULL on failure, with GetLastError set.
HINTERNET InternetOpenUrlW(HINTERNET hInternet, LPCWSTR lpszUrl, LPCWSTR lpszHeaders, DWORD dwHeadersLength,
                           DWORD dwFlags, DWORD_PTR dwContext);

// Waits until dwNumberOfBytesToRead bytes of the body are there, or the body ends, or the
// receive timeout passes. TRUE with *lpdwNumberOfBytesRead == 0 is the end of the body. Bytes
// that arrived before a failure are delivered first; the failure comes with the next call.
BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                      LPDWORD lpdwNumberOfBytesRead);

// Closing a session closes the URL handles opened from it. An unknown handle gives FALSE.
BOOL InternetCloseHandle(HINTERNET hInternet);

BOOL InternetSetOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength);
// *lpdwBufferLength is the buffer's size in, the bytes written out.
BOOL InternetQueryOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength);
