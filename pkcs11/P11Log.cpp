/*
 * Appends messages and attribute dumps to a log file in the user's data folder. A message passes
 * the level filter, is formatted into one line and is appended under the mutex; the file is opened
 * anew for each write. Path, level and mutex form one state per process, and nothing is written
 * until p11_log_setup has stored a path. The dumps look up types and values in the name tables and
 * fall back to hexadecimal. The writing functions swallow exceptions, so a failed log entry does
 * not disturb the call being logged.
 */
#include "pkcs11/P11Log.h"

#include "common/Folders.h"
#include "common/Mutex.h"
#include "common/ProcessFork.h"
#include "common/UniqueFd.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace jurn_p11 {

namespace {

// A longer path is not cut: p11_log_setup stores an empty one, which turns logging off.
const size_t MAX_PATH_LEN = 259;
// Includes the terminating null, so a message is cut after 16383 characters.
const size_t MESSAGE_BUFFER = 16384;
const char* const LOG_FILE_NAME = ".quarn-pkcs11.log";

// Lives from the first set-up until the library is unloaded; C_Finalize leaves it alone. Outlives
// every caller, also at process end. A child made by fork() logs with a state of its own, set up by
// its C_Initialize: a thread of the parent may have held the lock at the fork.
struct tLogState {
    // Takes nothing over from the parent: the new state has no path and level 1, so it writes
    // nothing until p11_log_setup has run.
    explicit tLogState(const tLogState* /*parent*/) {}
    Velna::CMutex mutex;
    std::string path;
    int level = 1;
};

Velna::CPerProcess<tLogState> g_state;

tLogState& State() { return g_state.Get(); }

// The file for appending: never through a symbolic link, never anything but a regular file.
Velna::UniqueFd OpenLog(const std::string& path) {
    if (path.empty())
        return Velna::UniqueFd();
    // O_NONBLOCK keeps the open from hanging on a named pipe, O_APPEND puts each write at the
    // current end even with several processes, and O_CLOEXEC keeps the descriptor out of programs
    // started later. A new file is readable and writable by its owner only.
    Velna::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    struct stat st;
    // The type is checked on the open descriptor and not on the path, so the file tested is the
    // file written.
    if (fd.Valid() && (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)))
        fd.Reset();
    return fd;
}

// The caller must hold the state's mutex, because the path is read here without taking it. A log
// file that was deleted in the meantime is created again; one that cannot be opened drops the text
// silently.
void Append(const std::string& text) {
    Velna::UniqueFd fd = OpenLog(State().path);
    if (fd.Valid())
        Velna::WriteAll(fd.Get(), text);
}

// The attribute lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For short pieces only: the result is cut after 511 characters. vsnprintf returns the length the
// full text would have had, so 600 has to be limited to 511 before it is used as a size.
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof(buffer) - 1));
}

// Declared early because p11_log calls it ahead of its definition.
void WriteLine(const char* function, const char* format, va_list args);

// Decides how AttributeDump reads a value: KIND_NUMBER and KIND_ENUM need exactly a CK_ULONG,
// KIND_BOOL exactly one byte. Types missing from the table are treated as KIND_BYTES.
enum tKind { KIND_BYTES = 0, KIND_BOOL = 1, KIND_NUMBER = 2, KIND_ENUM = 3, KIND_TEXT = 4 };

struct tAttrName {
    CK_ATTRIBUTE_TYPE type;
    const char* name;
    tKind kind;
};

// The first entry with a matching type wins. CKA_ECDSA_PARAMS and CKA_EC_PARAMS are the same
// number, so both are logged under the first name.
const tAttrName ATTRIBUTE_NAMES[] = {
    {CKA_CLASS, "CKA_CLASS", KIND_ENUM},
    {CKA_TOKEN, "CKA_TOKEN", KIND_BOOL},
    {CKA_PRIVATE, "CKA_PRIVATE", KIND_BOOL},
    {CKA_LABEL, "CKA_LABEL", KIND_TEXT},
    {CKA_APPLICATION, "CKA_APPLICATION", KIND_BYTES},
    {CKA_VALUE, "CKA_VALUE", KIND_BYTES},
    {CKA_OBJECT_ID, "CKA_OBJECT_ID", KIND_BYTES},
    {CKA_CERTIFICATE_TYPE, "CKA_CERTIFICATE_TYPE", KIND_ENUM},
    {CKA_ISSUER, "CKA_ISSUER", KIND_BYTES},
    {CKA_SERIAL_NUMBER, "CKA_SERIAL_NUMBER", KIND_BYTES},
    {CKA_AC_ISSUER, "CKA_AC_ISSUER", KIND_BYTES},
    {CKA_OWNER, "CKA_OWNER", KIND_BYTES},
    {CKA_ATTR_TYPES, "CKA_ATTR_TYPES", KIND_BYTES},
    {CKA_TRUSTED, "CKA_TRUSTED", KIND_BOOL},
    {CKA_KEY_TYPE, "CKA_KEY_TYPE", KIND_ENUM},
    {CKA_SUBJECT, "CKA_SUBJECT", KIND_BYTES},
    {CKA_ID, "CKA_ID", KIND_BYTES},
    {CKA_SENSITIVE, "CKA_SENSITIVE", KIND_BOOL},
    {CKA_ENCRYPT, "CKA_ENCRYPT", KIND_BOOL},
    {CKA_DECRYPT, "CKA_DECRYPT", KIND_BOOL},
    {CKA_WRAP, "CKA_WRAP", KIND_BOOL},
    {CKA_UNWRAP, "CKA_UNWRAP", KIND_BOOL},
    {CKA_SIGN, "CKA_SIGN", KIND_BOOL},
    {CKA_SIGN_RECOVER, "CKA_SIGN_RECOVER", KIND_BOOL},
    {CKA_VERIFY, "CKA_VERIFY", KIND_BOOL},
    {CKA_VERIFY_RECOVER, "CKA_VERIFY_RECOVER", KIND_BOOL},
    {CKA_DERIVE, "CKA_DERIVE", KIND_BOOL},
    {CKA_START_DATE, "CKA_START_DAT", KIND_BYTES},
    {CKA_END_DATE, "CKA_END_DATE", KIND_BYTES},
    {CKA_MODULUS, "CKA_MODULUS", KIND_BYTES},
    {CKA_MODULUS_BITS, "CKA_MODULUS_BITS", KIND_NUMBER},
    {CKA_PUBLIC_EXPONENT, "CKA_PUBLIC_EXPONENT", KIND_BYTES},
    {CKA_PRIVATE_EXPONENT, "CKA_PRIVATE_EXPONENT", KIND_BYTES},
    {CKA_PRIME_1, "CKA_PRIME_1", KIND_BYTES},
    {CKA_PRIME_2, "CKA_PRIME_2", KIND_BYTES},
    {CKA_EXPONENT_1, "CKA_EXPONENT_1", KIND_BYTES},
    {CKA_EXPONENT_2, "CKA_EXPONENT_2", KIND_BYTES},
    {CKA_COEFFICIENT, "CKA_COEFFICIENT", KIND_BYTES},
    {CKA_PRIME, "CKA_PRIME", KIND_BYTES},
    {CKA_SUBPRIME, "CKA_SUBPRIME", KIND_BYTES},
    {CKA_BASE, "CKA_BASE", KIND_BYTES},
    {CKA_PRIME_BITS, "CKA_PRIME_BITS", KIND_BYTES},
    {CKA_SUB_PRIME_BITS, "CKA_SUB_PRIME_BITS", KIND_BYTES},
    {CKA_VALUE_BITS, "CKA_VALUE_BITS", KIND_BYTES},
    {CKA_VALUE_LEN, "CKA_VALUE_LEN", KIND_BYTES},
    {CKA_EXTRACTABLE, "CKA_EXTRACTABLE", KIND_BOOL},
    {CKA_LOCAL, "CKA_LOCAL", KIND_BOOL},
    {CKA_NEVER_EXTRACTABLE, "CKA_NEVER_EXTRACTABLE", KIND_BOOL},
    {CKA_ALWAYS_AUTHENTICATE, "CKA_ALWAYS_AUTHENTICATE", KIND_BOOL},
    {CKA_ALWAYS_SENSITIVE, "CKA_ALWAYS_SENSITIVE", KIND_BOOL},
    {CKA_KEY_GEN_MECHANISM, "CKA_KEY_GEN_MECHANISM", KIND_BYTES},
    {CKA_MODIFIABLE, "CKA_MODIFIABLE", KIND_BOOL},
    {CKA_ECDSA_PARAMS, "CKA_ECDSA_PARAMS", KIND_BYTES},
    {CKA_EC_PARAMS, "CKA_EC_PARAMS", KIND_BYTES},
    {CKA_EC_POINT, "CKA_EC_POINT", KIND_BYTES},
    {CKA_SECONDARY_AUTH, "CKA_SECONDARY_AUTH", KIND_BYTES},
    {CKA_AUTH_PIN_FLAGS, "CKA_AUTH_PIN_FLAGS", KIND_NUMBER},
    {CKA_HW_FEATURE_TYPE, "CKA_HW_FEATURE_TYPE", KIND_BYTES},
    {CKA_RESET_ON_INIT, "CKA_RESET_ON_INIT", KIND_BYTES},
    {CKA_HAS_RESET, "CKA_HAS_RESET", KIND_BYTES},
    {CKA_VENDOR_DEFINED, "CKA_VENDOR_DEFINED", KIND_BYTES},
};

struct tValueName {
    CK_ULONG value;
    const char* name;
};

const tValueName CLASS_NAMES[] = {
    {CKO_DATA, "CKO_DATA"},
    {CKO_CERTIFICATE, "CKO_CERTIFICATE"},
    {CKO_PUBLIC_KEY, "CKO_PUBLIC_KEY"},
    {CKO_PRIVATE_KEY, "CKO_PRIVATE_KEY"},
    {CKO_SECRET_KEY, "CKO_SECRET_KEY"},
    {CKO_HW_FEATURE, "CKO_HW_FEATURE"},
    {CKO_DOMAIN_PARAMETERS, "CKO_DOMAIN_PARAMETERS"},
    {CKO_VENDOR_DEFINED, "CKO_VENDOR_DEFINED"},
};
const tValueName CERTIFICATE_TYPE_NAMES[] = {{CKC_X_509, "CKC_X_509"}, {CKC_X_509_ATTR_CERT, "CKC_X_509_ATTR_CERT"}};
const tValueName KEY_TYPE_NAMES[] = {
    {CKK_RSA, "CKK_RSA"},   {CKK_DSA, "CKK_DSA"},   {CKK_DH, "CKK_DH"},       {CKK_ECDSA, "CKK_ECDSA"},
    {CKK_RC2, "CKK_RC2"},   {CKK_RC4, "CKK_RC4"},   {CKK_RC5, "CKK_RC5"},     {CKK_DES, "CKK_DES"},
    {CKK_DES3, "CKK_DES3"}, {CKK_CAST, "CKK_CAST"}, {CKK_CAST3, "CKK_CAST3"}, {CKK_CAST128, "CKK_CAST128"},
    {CKK_IDEA, "CKK_IDEA"}, {CKK_AES, "CKK_AES"},
};

// Makes the number and its text from one token, so the two cannot drift apart.
#define RV_NAME(code) \
    { code, #code }
const tValueName RESULT_NAMES[] = {
    RV_NAME(CKR_CANCEL),
    RV_NAME(CKR_HOST_MEMORY),
    RV_NAME(CKR_SLOT_ID_INVALID),
    RV_NAME(CKR_GENERAL_ERROR),
    RV_NAME(CKR_FUNCTION_FAILED),
    RV_NAME(CKR_ARGUMENTS_BAD),
    RV_NAME(CKR_NO_EVENT),
    RV_NAME(CKR_CANT_LOCK),
    RV_NAME(CKR_ATTRIBUTE_READ_ONLY),
    RV_NAME(CKR_ATTRIBUTE_SENSITIVE),
    RV_NAME(CKR_ATTRIBUTE_TYPE_INVALID),
    RV_NAME(CKR_ATTRIBUTE_VALUE_INVALID),
    RV_NAME(CKR_DEVICE_ERROR),
    RV_NAME(CKR_DEVICE_MEMORY),
    RV_NAME(CKR_DEVICE_REMOVED),
    RV_NAME(CKR_FUNCTION_CANCELED),
    RV_NAME(CKR_FUNCTION_NOT_PARALLEL),
    RV_NAME(CKR_FUNCTION_NOT_SUPPORTED),
    RV_NAME(CKR_KEY_HANDLE_INVALID),
    RV_NAME(CKR_KEY_SIZE_RANGE),
    RV_NAME(CKR_KEY_TYPE_INCONSISTENT),
    RV_NAME(CKR_KEY_NEEDED),
    RV_NAME(CKR_KEY_FUNCTION_NOT_PERMITTED),
    RV_NAME(CKR_KEY_UNEXTRACTABLE),
    RV_NAME(CKR_MECHANISM_INVALID),
    RV_NAME(CKR_MECHANISM_PARAM_INVALID),
    RV_NAME(CKR_OBJECT_HANDLE_INVALID),
    RV_NAME(CKR_OPERATION_ACTIVE),
    RV_NAME(CKR_OPERATION_NOT_INITIALIZED),
    RV_NAME(CKR_PIN_INCORRECT),
    RV_NAME(CKR_PIN_INVALID),
    RV_NAME(CKR_PIN_LEN_RANGE),
    RV_NAME(CKR_PIN_LOCKED),
    RV_NAME(CKR_SESSION_CLOSED),
    RV_NAME(CKR_SESSION_COUNT),
    RV_NAME(CKR_SESSION_HANDLE_INVALID),
    RV_NAME(CKR_SESSION_PARALLEL_NOT_SUPPORTED),
    RV_NAME(CKR_SESSION_READ_ONLY),
    RV_NAME(CKR_SESSION_EXISTS),
    RV_NAME(CKR_SESSION_READ_ONLY_EXISTS),
    RV_NAME(CKR_SESSION_READ_WRITE_SO_EXISTS),
    RV_NAME(CKR_SIGNATURE_INVALID),
    RV_NAME(CKR_SIGNATURE_LEN_RANGE),
    RV_NAME(CKR_TEMPLATE_INCOMPLETE),
    RV_NAME(CKR_TEMPLATE_INCONSISTENT),
    RV_NAME(CKR_TOKEN_NOT_PRESENT),
    RV_NAME(CKR_TOKEN_NOT_RECOGNIZED),
    RV_NAME(CKR_TOKEN_WRITE_PROTECTED),
    RV_NAME(CKR_USER_ALREADY_LOGGED_IN),
    RV_NAME(CKR_USER_NOT_LOGGED_IN),
    RV_NAME(CKR_USER_PIN_NOT_INITIALIZED),
    RV_NAME(CKR_USER_TYPE_INVALID),
    RV_NAME(CKR_USER_ANOTHER_ALREADY_LOGGED_IN),
    RV_NAME(CKR_BUFFER_TOO_SMALL),
    RV_NAME(CKR_INFORMATION_SENSITIVE),
    RV_NAME(CKR_CRYPTOKI_NOT_INITIALIZED),
    RV_NAME(CKR_CRYPTOKI_ALREADY_INITIALIZED),
    RV_NAME(CKR_MUTEX_BAD),
    RV_NAME(CKR_MUTEX_NOT_LOCKED),
};
#undef RV_NAME

// Returns null for a value that is not listed; the callers then print the number.
template <size_t N>
const char* FindName(const tValueName (&table)[N], CK_ULONG value) {
    for (const tValueName& entry : table) {
        if (entry.value == value)
            return entry.name;
    }
    return nullptr;
}

const tAttrName* FindAttribute(CK_ATTRIBUTE_TYPE type) {
    for (const tAttrName& entry : ATTRIBUTE_NAMES) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// The attribute type has to select the table, because the values overlap: 0 is CKO_DATA, CKC_X_509
// or CKK_RSA. The last branch serves a KIND_ENUM type that has no table of its own.
std::string EnumValueText(CK_ATTRIBUTE_TYPE type, CK_ULONG value) {
    const char* name = nullptr;
    if (type == CKA_CLASS)
        name = FindName(CLASS_NAMES, value);
    else if (type == CKA_CERTIFICATE_TYPE)
        name = FindName(CERTIFICATE_TYPE_NAMES, value);
    else if (type == CKA_KEY_TYPE)
        name = FindName(KEY_TYPE_NAMES, value);
    else
        return Format("??? (%08lX, %08lX)", type, value);
    return name != nullptr ? name : Format("??? (%08lX)", value);
}

// Writes rows of 16 bytes with the offset, the hex digits and the text. Zero bytes give the
// heading alone.
std::string HexDump(const unsigned char* data, CK_ULONG length) {
    std::string out = "Attribute Value: \n";
    for (CK_ULONG row = 0; row < length; row += 16) {
        std::string hex, text;
        for (CK_ULONG i = row; i < length && i < row + 16; i++) {
            CK_ULONG col = i - row;
            // The gaps split a row into groups of four. A full row takes 32 digits and 2 + 1 + 2 +
            // 1 blanks, 38 characters, which is the column width in the row format; a shorter last
            // row is padded to it.
            if (col == 0 || col == 8)
                hex += "  ";
            else if (col == 4 || col == 12)
                hex += " ";
            hex += Format("%02x", data[i]);
            // Bytes outside the visible ASCII range become blanks, so binary data cannot bring
            // line breaks or control characters into the text column.
            text += data[i] >= 0x21 && data[i] <= 0x7E ? static_cast<char>(data[i]) : ' ';
        }
        out += Format("%-6lx | %-38s |%-16s\n", row, hex.c_str(), text.c_str());
    }
    return out;
}

// Rules out a null pointer and an unavailable length before touching the value, since the pointer
// and the length come from the caller's template. A size that does not fit the kind is reported
// and the value left unread.
std::string AttributeDump(const CK_ATTRIBUTE* attribute) {
    const tAttrName* entry = FindAttribute(attribute->type);
    std::string out = entry != nullptr ? Format("\nAttribute type : %s\n", entry->name)
                                       : Format("\nAttribute type : ??? (0x%0lx)\n", attribute->type);
    tKind kind = entry != nullptr ? entry->kind : KIND_BYTES;
    const unsigned char* value = static_cast<const unsigned char*>(attribute->pValue);
    CK_ULONG length = attribute->ulValueLen;
    if (value == nullptr)
        return out + "Attribute Value: NULL\n";
    // An answer that wrote no value (too small a buffer, an unknown type): the buffer is the caller's.
    if (length == CK_UNAVAILABLE_INFORMATION)
        return out + "Attribute Value: UNAVAILABLE\n";
    switch (kind) {
    case KIND_BOOL:
        if (length != 1)
            return out + "Attribute Value: INVALID size for Value (CK_BBOOL)\n";
        // Only 1 counts as TRUE; any other byte is logged as FALSE.
        return out + (value[0] == 1 ? "Attribute Value: TRUE\n" : "Attribute Value: FALSE\n");
    case KIND_NUMBER:
    case KIND_ENUM: {
        // Has to come before the copy, which reads a whole CK_ULONG from the buffer.
        if (length != P11_ULONG_LEN)
            return out + "Attribute Value: INVALID size for CK_ULONG\n";
        CK_ULONG number = 0;
        std::memcpy(&number, value, sizeof(number));
        if (kind == KIND_NUMBER)
            return out + Format("Attribute Value: 0x%lx\n", number);
        return out + "Attribute Value: " + EnumValueText(attribute->type, number) + "\n";
    }
    case KIND_TEXT:
        // The text has no terminating null, so the length bounds it, with a cap of 128 bytes.
        return out + "Attribute Value: " +
               std::string(reinterpret_cast<const char*>(value), std::min<CK_ULONG>(length, 128)) + "\n";
    case KIND_BYTES:
        break;
    }
    // Up to four bytes are shown as one number with the first byte lowest: 01 02 becomes 0x201,
    // and 01 00 01 becomes 0x10001. An empty value shows as 0x0.
    if (length <= 4) {
        unsigned long number = 0;
        for (CK_ULONG i = length; i > 0; i--)
            number = (number << 8) | value[i - 1];
        return out + Format("Attribute Value: 0x%lx\n", number);
    }
    return out + HexDump(value, length);
}

}  // namespace

// The level comes from the start of the format, a letter and a colon. Level 0 lets only E through,
// 1 adds W, 2 adds S and 3 adds I. A format without such a start passes at every level, and an
// unknown letter before the colon is dropped.
bool p11_log_passes(const char* format) {
    if (format == nullptr || format[0] == '\0' || format[1] != ':')
        return true;
    // Only the low four bits count, so a level of 0x12 acts like 2.
    int level = State().level & 0x0F;
    switch (format[0]) {
    case 'E':
        return true;
    case 'W':
        return level >= 1;
    case 'S':
        return level >= 2;
    case 'I':
        return level >= 3;
    default:
        return false;
    }
}

// Sets the level back to 1, so p11_log_set_level has to be called after it to have a lasting
// effect. When the folder is missing and cannot be made, the path stays empty and logging is off.
void p11_log_setup() {
    std::string folder = Velna::UserDataFolder();
    std::string path;
    // Only a folder of the user's own: never a shared temporary folder.
    if (!folder.empty() && Velna::MakeFolders(folder, 0700))
        path = folder + "/" + LOG_FILE_NAME;
    // The folder work is done before the mutex is taken, so other threads are not held up by it.
    tLogState& state = State();
    Velna::CMutexGuard guard(&state.mutex);
    state.path = path.size() > MAX_PATH_LEN ? std::string() : path;
    state.level = 1;
    OpenLog(state.path);  // creates the empty file
}

// Returns a copy made under the mutex; it is empty while logging is off.
std::string p11_log_path() {
    Velna::CMutexGuard guard(&State().mutex);
    return State().path;
}

// Stores the number as given; p11_log_passes masks it when it is used.
void p11_log_set_level(int level) {
    Velna::CMutexGuard guard(&State().mutex);
    State().level = level;
}

// Filters before any formatting, so a suppressed message costs little. Since the handler swallows
// every exception, va_end is reached on failure too.
void p11_log(const char* function, const char* format, ...) {
    if (!p11_log_passes(format))
        return;
    va_list args;
    va_start(args, format);
    try {
        WriteLine(function, format, args);
    } catch (...) {
        // logging never fails a call
    }
    va_end(args);
}

namespace {

void WriteLine(const char* function, const char* format, va_list args) {
    // Held until the line is written, so lines of different threads do not mix.
    Velna::CMutexGuard guard(&State().mutex);
    if (State().path.empty())
        return;
    std::string message(MESSAGE_BUFFER, '\0');
    int n = std::vsnprintf(&message[0], MESSAGE_BUFFER, format, args);
    // Shortens the string to what was really written; a negative result from vsnprintf leaves an
    // empty message.
    message.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), MESSAGE_BUFFER - 1));

    time_t now = time(nullptr);
    struct tm local {};
    // localtime_r fills the local struct, whereas localtime would share one buffer with the host
    // program's threads.
    localtime_r(&now, &local);
    char when[32];
    // The buffer's content is undefined when strftime returns 0, so it is made an empty string.
    if (std::strftime(when, sizeof(when), "%d.%m.%Y %H:%M:%S", &local) == 0)
        when[0] = '\0';
    std::string line = Format("%d %ld %19s %-26s | ", static_cast<int>(getpid()),
                              static_cast<long>(syscall(SYS_gettid)), when, function != nullptr ? function : "");
    // The line is joined first and appended in one go. A message that ends in a line break of its
    // own leaves an empty line after it.
    Append(line + message + "\n");
}

}  // namespace

// Applies no level filter of its own: a direct call writes at every level, while p11_log_template
// filters before it gets here.
void p11_log_attribute(const CK_ATTRIBUTE* attribute) {
    if (attribute == nullptr)
        return;
    try {
        Velna::CMutexGuard guard(&State().mutex);
        Append(AttributeDump(attribute));
    } catch (...) {
        // logging never fails a call
    }
}

// Null data is treated as length 0, so only the heading is written. There is no level filter here
// either.
void p11_log_hex(const unsigned char* data, CK_ULONG length) {
    try {
        Velna::CMutexGuard guard(&State().mutex);
        Append(HexDump(data, data == nullptr ? 0 : length));
    } catch (...) {
        // logging never fails a call
    }
}

// The prefix does two jobs: its first letter decides whether the template is logged, and it then
// stands in the function column of the size line. The mutex is taken anew for each attribute, so
// entries of other threads can come in between.
void p11_log_template(const char* prefix, const CK_ATTRIBUTE* templ, CK_ULONG count) {
    if (!p11_log_passes(prefix))
        return;
    p11_log(prefix, "size = %d", static_cast<int>(count));
    for (CK_ULONG i = 0; templ != nullptr && i < count; i++)
        p11_log_attribute(&templ[i]);
}

// CKR_OK is not in the table and comes out as 0x0, like any other unlisted code in hexadecimal.
std::string p11_rv_name(CK_RV rv) {
    const char* name = FindName(RESULT_NAMES, rv);
    return name != nullptr ? name : Format("0x%0lX", rv);
}

}  // namespace jurn_p11
