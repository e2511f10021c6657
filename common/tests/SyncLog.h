#pragma once
// Records what this test program does to make a replaced file durable: it provides fsync and
// rename itself (the libraries under test call these, and the real ones run behind them), so that
// a test can check that a file was synced, renamed into place and its folder synced, in that order.
#include <string>
#include <vector>

namespace JurnTest {

// While a SyncLog exists, each fsync adds "fsync <path of the descriptor>" and each rename adds
// "rename <new path>" (both with links resolved), in the order they happen.
class SyncLog {
public:
    SyncLog();
    ~SyncLog();
    SyncLog(const SyncLog&) = delete;
    SyncLog& operator=(const SyncLog&) = delete;

    std::vector<std::string> Events() const;
    // "rename <file>" was followed by "fsync <folder>".
    bool FolderSyncedAfterRename(const std::string& file, const std::string& folder) const;
};

}  // namespace JurnTest
