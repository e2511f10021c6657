/*
 * Locates, creates and opens the user's NSS database and registers the PKCS#11 module in it. A
 * session holds one process-wide lock for its whole life and opens the database either through its
 * own NSS context or, when NSS is already running, as an extra user database; the destructor
 * undoes whichever was used. Module registration takes the same lock and opens a context of its
 * own, so it must not be called while the same thread has a session. Its result comes from reading
 * the module list file again.
 */
#include "certstore/NssDatabase.h"

#include "certstore/NssHeaders.h"

#include "settings/UserFolders.h"

#include "eidlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Velna;

namespace fasko {

const char kPkcs11ModuleName[] = "Torlanda eID";

namespace {

QByteArray DatabaseSpec() { return "sql:" + NssDatabaseFolder().toUtf8(); }

// A value inside single quotes of an NSS parameter string.
QByteArray Quoted(const QByteArray& value) {
    QByteArray quoted;
    for (char c : value) {
        // A folder /home/o'b becomes '/home/o\'b'; without the backslash the inner quote would end
        // the value early.
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return '\'' + quoted + '\'';
}

// The folder and the folders above it, for the user only, as NSS programs make ~/.pki/nssdb.
bool MakeFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return true;
    // Parents come first: if only /home/u exists, a request for /home/u/.pki/nssdb makes .pki and
    // then nssdb. The comparison ends the recursion at a path that is its own parent, such as "/".
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !MakeFolder(parent))
        return false;
    // The second look accepts a folder that another process made after the first check, when mkdir
    // fails because it exists.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || QFileInfo(folder).isDir();
}

// A new database's key store gets an empty password, as NSS programs set one up.
void SetUpNewKeyStore(PK11SlotInfo* slot) {
    // This holds only while no password has been set, so a password the user already chose is not
    // replaced.
    if (PK11_NeedUserInit(slot))
        PK11_InitPin(slot, nullptr, nullptr);
}

// The module list file of the database: entries of "key=value" lines, blank lines between.
struct ModuleEntry {
    QByteArray name;
    QByteArray library;
};

QList<ModuleEntry> ReadModuleList() {
    QList<ModuleEntry> entries;
    QFile file(NssDatabaseFolder() + "/pkcs11.txt");
    // A missing or unreadable file gives an empty list, so the module counts as not registered.
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    ModuleEntry entry;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // A blank line closes the current entry; the check for content keeps several blank lines
        // in a row from adding empty entries.
        if (line.trimmed().isEmpty()) {
            if (!entry.name.isEmpty() || !entry.library.isEmpty())
                entries.append(entry);
            entry = ModuleEntry();
        } else if (line.startsWith("library=")) {
            // 8 is the length of "library=", so "library=/opt/m.so" gives "/opt/m.so"; 5 below is
            // the length of "name=".
            entry.library = line.mid(8);
        } else if (line.startsWith("name=")) {
            entry.name = line.mid(5);
        }
    }
    // The last entry may have no blank line after it.
    if (!entry.name.isEmpty() || !entry.library.isEmpty())
        entries.append(entry);
    return entries;
}

}  // namespace

QString NssDatabaseFolder() {
    const QString overridden = QString::fromUtf8(qgetenv("JURN_NSS_DB_DIR"));
    if (!overridden.isEmpty())
        return overridden;
    const QString home = HomeFolder();
    // An empty result means that no home folder is known; callers check for it before opening
    // anything.
    return home.isEmpty() ? QString() : home + "/.pki/nssdb";
}

QString Pkcs11ModulePath() { return QFileInfo(RunningProgramPath()).path() + "/libjurn-pkcs11.so"; }

// The mutex is made on first use and shared by sessions and RegisterModule. It is not recursive,
// so a thread must end one session before starting another.
std::mutex& NssSession::Lock() {
    static std::mutex lock;
    return lock;
}

// The lock is a member, so it is released only after the destructor's body, and the shutdown still
// runs under it.
NssSession::NssSession() : m_lock(Lock()) {
    const QString folder = NssDatabaseFolder();
    if (folder.isEmpty() || !MakeFolder(folder)) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Could not make the NSS database folder %s",
                  folder.toUtf8().constData());
        return;
    }
    if (NSS_IsInitialized()) {
        const QByteArray spec = "configdir=" + Quoted(DatabaseSpec()) + " tokenDescription='Torlanda eID registration'";
        m_slot = SECMOD_OpenUserDB(spec.constData());
        m_userDb = m_slot != nullptr;
    } else {
        // A context of its own means that the later shutdown ends only this session's use of NSS.
        m_context =
            NSS_InitContext(DatabaseSpec().constData(), "", "", "", nullptr, NSS_INIT_NOMODDB | NSS_INIT_NOROOTINIT);
        if (m_context != nullptr)
            m_slot = PK11_GetInternalKeySlot();
    }
    if (m_slot == nullptr) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Could not open the NSS database %s (NSS error %d)",
                  DatabaseSpec().constData(), PORT_GetError());
        if (m_context != nullptr)
            NSS_ShutdownContext(m_context);
        // Cleared so that the destructor does not shut the same context down again.
        m_context = nullptr;
        return;
    }
    SetUpNewKeyStore(m_slot);
}

NssSession::~NssSession() {
    // The slot goes before the context, since a slot reference still held would keep NSS from
    // shutting down.
    if (m_slot != nullptr) {
        if (m_userDb)
            SECMOD_CloseUserDB(m_slot);
        PK11_FreeSlot(m_slot);
    }
    if (m_context != nullptr && NSS_ShutdownContext(m_context) != SECSuccess)
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "NSS did not shut down cleanly (NSS error %d)", PORT_GetError());
}

bool NssSession::IsModuleRegistered(const QString& modulePath) {
    const QByteArray library = modulePath.toUtf8();
    // Paths are compared byte for byte, so another spelling of the same file does not match. Only
    // the file is read; neither NSS nor the lock is needed.
    for (const ModuleEntry& entry : ReadModuleList())
        if (entry.library == library)
            return true;
    return false;
}

bool NssSession::RegisterModule(const QString& modulePath) {
    if (IsModuleRegistered(modulePath))
        return true;
    std::unique_lock<std::mutex> lock(Lock());
    const QString folder = NssDatabaseFolder();
    if (!QFileInfo::exists(modulePath) || folder.isEmpty() || !MakeFolder(folder)) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Cannot register the PKCS#11 module %s in %s",
                  modulePath.toUtf8().constData(), folder.toUtf8().constData());
        return false;
    }
    // The module list belongs to the process's first NSS initialisation: another part of the
    // process that has NSS open would get the module in its own database.
    if (NSS_IsInitialized()) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Cannot register the PKCS#11 module while NSS is in use");
        return false;
    }
    // Unlike a session's context, this one is opened without NSS_INIT_NOMODDB, because the module
    // list has to be loaded for a change to be written to it.
    NSSInitContext* context = NSS_InitContext(DatabaseSpec().constData(), "", "", "", nullptr, NSS_INIT_NOROOTINIT);
    if (context == nullptr) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Could not open the NSS database %s (NSS error %d)",
                  DatabaseSpec().constData(), PORT_GetError());
        return false;
    }
    if (PK11SlotInfo* slot = PK11_GetInternalKeySlot()) {
        SetUpNewKeyStore(slot);
        PK11_FreeSlot(slot);
    }
    // A registration left by an installation elsewhere names a library that is gone or stale.
    if (SECMODModule* earlier = SECMOD_FindModule(kPkcs11ModuleName)) {
        // The lookup returns a counted reference, which is given back at once; the deletion goes
        // by name.
        SECMOD_DestroyModule(earlier);
        int type = 0;
        SECMOD_DeleteModule(kPkcs11ModuleName, &type);
    }
    const QByteArray library = modulePath.toUtf8();
    if (SECMOD_AddNewModule(kPkcs11ModuleName, library.constData(), 0, 0) != SECSuccess)
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Could not register the PKCS#11 module %s (NSS error %d)",
                  library.constData(), PORT_GetError());
    if (NSS_ShutdownContext(context) != SECSuccess)
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "NSS did not shut down cleanly (NSS error %d)", PORT_GetError());
    // Read after the shutdown, so the file and not the return value of the add decides the result.
    return IsModuleRegistered(modulePath);
}

}  // namespace fasko
