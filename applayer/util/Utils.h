#pragma once
// Small helpers that several parts of the application layer share: the proxy set-up of a libcurl
// handle, local-time stamps, file and path helpers and the recursive directory walk.
#include <curl/curl.h>

#include <string>

// Sets the proxy of a libcurl handle that is about to fetch url, as the settings name it at this
// moment (ProxyChoice.h): a configured PAC file's answer for url (an HTTP, HTTPS, SOCKS4 or SOCKS5
// proxy, as the file names it), else the manual (or system) proxy host and port; the settings'
// proxy credentials only go to the proxy of the settings' fields (ProxyChoice::takesTheSettings-
// Credentials). A system proxy from the environment honours the environment's no_proxy list; a
// configured proxy is used for every address. Without a proxy the handle connects directly:
// libcurl does not fall back to the environment on its own. False, with nothing set, for a
// misconfigured proxy (one that cannot be used) or a null argument: the caller does not make the
// request. chosen, when given, receives the proxy the handle was set up with, a misconfigured one
// included: what the caller names when the request fails.
namespace Velna {
struct ProxyChoice;
}
bool curl_set_proxy(CURL* curl, const char* url, Velna::ProxyChoice* chosen = nullptr);

namespace Velna {

// The file name with its extension: what follows the last "/" of the path. The caller frees the
// result with free(); null only when memory runs out.
char* getFileNameFromPath(const char* path);

// The text before the last "." of the whole path (so "/d/dir.d/file" gives "/d/dir"); the whole
// text when it has no ".".
std::string removeExtension(const char* path);

// Local time now plus the seconds, as "%Y%m%dT%H%M%S".
void getTimeStringAfter(std::string& out, int seconds);
// True when the local time now, formatted as above, sorts before the text.
bool isTimeStringInFuture(const std::string& timeText);

// False for an empty path and when the path or one of its folders does not exist; any other
// answer (a folder that may not be read among them) counts as existing.
bool fileExists(const char* path);

typedef void (*tWalkCallback)(const char* subDirectory, const char* fileName, void* context);

// Walks directory and its sub-folders (in name order; symbolic links to folders are not followed)
// and calls callback(subDirectory, fileName, context) for every file whose name is longer than
// "." + extension and ends with it (case-sensitive), or for every file when extension is empty.
// subDirectory is the path below the first directory ("" at the top, "a/b" further down). The
// walk ends after the entry at which stop became true. A folder that cannot be listed is skipped.
void walkDirectory(const char* directory, const char* subDirectory, const char* extension, bool& stop,
                   tWalkCallback callback, void* context);

// A copy of the text with its terminating zero, which the caller frees with free(); its length is
// stored when length is given. Null only when memory runs out.
char* getCPtr(std::string text, int* length);

}  // namespace Velna
