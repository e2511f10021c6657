#pragma once
// The file-backed settings store that takes the registry's place: one file per user and one for
// the machine.
//
//   user store     $JURN_USER_REGISTRY, else $XDG_CONFIG_HOME/jurn/registry
//                  (default ~/.config/jurn/registry); file mode 0600, as it may hold secrets
//   machine store  $JURN_MACHINE_REGISTRY, else /etc/jurn/registry; file mode 0644
//
// A store file is UTF-8 text (a byte-order mark at its start is ignored), one entry per line ("\n";
// "\r" before it is ignored; blanks and tabs that indent a line are ignored too):
//
//   # a comment (a line whose first character is '#'); blank lines are allowed
//   [Software\JURN\general]
//   language=sz:en
//   use_pinpad=dword:1
//
// - "[" key path "]" opens a key: a registry key path with backslashes between its parts.
// - name "=" type ":" value is one value of the key opened last. The name runs up to the first '='.
//   The type is "sz" (text) or "dword" (a 32-bit number, in signed decimal: "-1", "1048576").
// - In a text value every byte stands for itself, except that a backslash is written "\\" and a
//   control character "\xHH" (two hexadecimal digits).
// - Key paths and value names are matched without regard to ASCII letter case, as in the registry;
//   a key path or a value name appears at most once.
//
// A reader that wants one text value needs only: skip a byte-order mark and each line's indent,
// find the line "[key path]" (ignoring case), then the line starting with "name=sz:" (ignoring
// case) before the next line that starts with '[', and undo the two escapes in the rest of the line.
//
// Reads take no lock: a store file is only ever replaced whole (rename), so a reader sees the old
// or the new file. A write takes an exclusive flock on "<store>.lock", re-reads the file, changes
// it, writes a temporary file beside it, syncs it, renames it over the store and syncs the folder
// (a folder that cannot be synced is logged: the file in place is saved all the same).
// A store that is a symbolic link stays one: the file it leads to is replaced. Every write leaves
// the user's store file readable by the user alone (0600), whatever mode it had before (a person may
// have made it with their umask's 0644, and it may hold a password); the machine's store file keeps
// the mode an administrator gave it. A store file that does not parse or cannot be read (a folder
// in its place, no permission, an I/O error) is an error for readers and writers alike, and is never
// rewritten.
#include "common/RegistryFile.h"

#include <functional>
#include <string>
#include <vector>

namespace Velna {

enum class tStoreStatus {
    OK,
    KEY_NOT_FOUND,
    VALUE_NOT_FOUND,
    INVALID_NAME,  // a key path or value name that the file format cannot hold
    CORRUPT,       // the store file does not parse
    IO_ERROR,      // the file, its folder or its lock cannot be read or created
    WRITE_FAILED,  // the changed store could not be written (the old file stays)
};

// A store whose file exists but does not parse or cannot be read: nothing in it is used, and
// nothing is written to it.
struct StoreFault {
    std::string path;
    // Not an errno: something other than a regular file or a folder is in the file's place.
    static constexpr int kNotAFile = -1;
    int error = 0;              // the errno of the failed open or read, or kNotAFile; 0 for a file that does not parse
    RegistryParseError damage;  // where and why the file does not parse, when `error` is 0

    bool Unreadable() const { return error != 0; }
    // "line 3: the key appears twice", or the system's words for the error ("Is a directory").
    std::string Describe() const;
};

// A change of a store that could not be written: the store's file and the system's error of the
// step that failed (making its folder or lock, writing the new file, putting it in the old one's
// place).
struct StoreWriteFault {
    std::string path;
    int error = 0;  // an errno; 0 when there is no such fault

    // The system's words for the error ("Permission denied").
    std::string Describe() const;
};

class RegistryStore {
public:
    enum class tScope { USER, MACHINE };

    RegistryStore(std::string path, tScope scope);
    static RegistryStore User();
    static RegistryStore Machine();

    const std::string& Path() const { return m_path; }

    // The store as it is now; a missing file is an empty store. `error` describes a CORRUPT file,
    // and one that cannot be read (IO_ERROR), as "<path>: <cause>".
    tStoreStatus Read(RegistryFile& file, std::string* error = nullptr) const;

    // True when the store's file exists but does not parse or cannot be read; `fault` says why.
    bool Fault(StoreFault& fault) const;

    // Runs `change` on the current content under the store's write lock and writes the result
    // when `change` returns OK and the content changed. Any other result is passed back and
    // nothing is written. A new file that took the old one's place is saved (OK) even when its
    // folder cannot be synced after it; that is logged as an error. A change that could not be
    // written (WRITE_FAILED, or IO_ERROR for a folder or lock that could not be made) leaves its
    // cause for LastWriteFault.
    tStoreStatus Update(const std::function<tStoreStatus(RegistryFile&)>& change) const;

    // Why this thread's last Update could not write its change; error 0 when it wrote it, or had
    // nothing to write, or failed for another reason (a file that does not parse or cannot be
    // read: Fault). Kept per thread, as errno is: the settings' callers above this store learn of
    // the failure only as an error code, and ask here for the file and the cause to tell.
    static StoreWriteFault LastWriteFault();

private:
    tStoreStatus ReadParsing(RegistryFile& file, StoreFault& fault) const;
    // `unsynced` receives the log line for a folder that could not be synced after the rename.
    tStoreStatus UpdateLocked(const std::function<tStoreStatus(RegistryFile&)>& change, std::string& unsynced,
                              StoreWriteFault& fault) const;
    tStoreStatus WriteReplacing(const std::string& content, std::string& unsynced, StoreWriteFault& fault) const;

    std::string m_path;
    tScope m_scope;
};

// The faulty stores among the user's and the machine's, in that order.
std::vector<StoreFault> FaultyStores();

}  // namespace Velna
