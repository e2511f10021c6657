#pragma once
// The user's shared NSS database, where Linux programs (Chromium, Evolution, Thunderbird with the
// shared database, certutil) find certificates and PKCS#11 modules: sql:$HOME/.pki/nssdb, or the
// folder named by JURN_NSS_DB_DIR. It is made when missing, as NSS programs do.
//
// NSS is initialised once per process; a session here opens the database for one registration
// step and shuts its part of NSS down again, one session at a time in the process. When another
// part of the process already has NSS initialised, the database is opened as an extra user
// database beside it.
#include <QString>

#include <memory>
#include <mutex>

struct PK11SlotInfoStr;
struct NSSInitContextStr;

namespace fasko {

// The database folder (without the "sql:" prefix).
QString NssDatabaseFolder();

// The project's PKCS#11 module, beside the running program.
QString Pkcs11ModulePath();
// The name under which the module is registered.
extern const char kPkcs11ModuleName[];

class NssSession {
public:
    // Opens the database for certificate work: its module list is not read, so no module that it
    // names is loaded. Check Open() afterwards.
    NssSession();
    ~NssSession();
    NssSession(const NssSession&) = delete;
    NssSession& operator=(const NssSession&) = delete;

    bool Open() const { return m_slot != nullptr; }
    // The database's certificate and key slot.
    PK11SlotInfoStr* Slot() const { return m_slot; }

    // Registers the PKCS#11 module at modulePath in the database (as "modutil -add" does) unless it
    // is registered there already; a registration of it at another path is replaced. True when
    // it is registered afterwards.
    static bool RegisterModule(const QString& modulePath);
    // True when the database's module list names modulePath.
    static bool IsModuleRegistered(const QString& modulePath);

private:
    static std::mutex& Lock();

    std::unique_lock<std::mutex> m_lock;
    NSSInitContextStr* m_context = nullptr;
    PK11SlotInfoStr* m_slot = nullptr;
    bool m_userDb = false;  // opened beside another part's NSS
};

}  // namespace fasko
