/*
 * Fixes the binary contract between a smart-card provider and a minidriver: number widths, record
 * layouts, constants and function signatures. CARD_DATA is the hub, passed first to each entry
 * point. CardAcquireContext has no member in that record and so has to be found by its exported
 * name; the other entry points each have a function member there. Requests and answers travel
 * through the smaller records, and the assertions near the end stop the build if a checked size or
 * offset moves.
 */
#pragma once
// The smart-card minidriver interface as the operating system's smart-card provider speaks it: the
// records it hands to a minidriver, the constants of those records and the Card* entry points.
//
// Written for this project. Every type has a fixed width (DWORD is 32 bits in 64-bit and 32-bit
// processes alike); only pointers, handles and sizes follow the process. The layouts below are the
// provider's, so each record's size and field offsets are checked for both pointer sizes.
//
// Wide strings of this interface are UTF-16 (`WCHAR` = char16_t), as in the container map file.
//
// Everything lives in namespace md, so that a file may also see pcsc-lite's own DWORD (64 bits on
// LP64) without a clash; no file includes both this header and <winscard.h>.
#include <cstddef>
#include <cstdint>

namespace md {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using ALG_ID = std::uint32_t;
using WCHAR = char16_t;
using SIZE_T = std::size_t;
using PBYTE = BYTE*;
using PDWORD = DWORD*;
using LPSTR = char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PVOID = void*;
// The provider's PC/SC handles are pointer-sized numbers (pcsc-lite's are `long`, the same width).
using SCARDCONTEXT = std::uintptr_t;
using SCARDHANDLE = std::uintptr_t;

// The trailing underscore keeps the names clear of TRUE and FALSE, which platform headers define
// as macros; a macro would be replaced here in spite of the namespace.
constexpr BOOL TRUE_ = 1;
constexpr BOOL FALSE_ = 0;

// ---- Status codes ---------------------------------------------------------------------------
constexpr DWORD SCARD_S_SUCCESS = 0;
// These names are macros in PC/SC headers, and macros ignore namespaces, so seeing both in one
// file would break these declarations. The values are unsigned here: 0x80100003 is a large
// positive DWORD, and a test for "less than zero" would never be true.
constexpr DWORD SCARD_E_INVALID_HANDLE = 0x80100003;
constexpr DWORD SCARD_E_INVALID_PARAMETER = 0x80100004;
constexpr DWORD SCARD_E_NO_MEMORY = 0x80100006;
constexpr DWORD SCARD_E_INSUFFICIENT_BUFFER = 0x80100008;
constexpr DWORD SCARD_E_UNKNOWN_CARD = 0x8010000D;
constexpr DWORD SCARD_E_NOT_TRANSACTED = 0x80100016;
constexpr DWORD SCARD_E_UNEXPECTED = 0x8010001F;
constexpr DWORD SCARD_E_UNSUPPORTED_FEATURE = 0x80100022;
constexpr DWORD SCARD_E_DIR_NOT_FOUND = 0x80100023;
constexpr DWORD SCARD_E_FILE_NOT_FOUND = 0x80100024;
constexpr DWORD SCARD_E_COMM_DATA_LOST = 0x8010002F;
constexpr DWORD SCARD_E_NO_KEY_CONTAINER = 0x80100030;
constexpr DWORD SCARD_W_SECURITY_VIOLATION = 0x8010006A;
constexpr DWORD SCARD_W_WRONG_CHV = 0x8010006B;
constexpr DWORD SCARD_W_CHV_BLOCKED = 0x8010006C;
// Plain Win32 codes share the return type with the SCARD codes but lack the high bit, so failure
// is "not SCARD_S_SUCCESS" and not "high bit set". This code (122) and SCARD_E_INSUFFICIENT_BUFFER
// (0x80100008) are different numbers, and a caller that compares with one won't recognise the
// other.
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_REVISION_MISMATCH = 1306;
// The minidriver's own code for a private-key directory file that cannot be parsed.
constexpr DWORD MD_E_PRKDF_PARSE = 0xFEFE;

// ---- Interface versions ---------------------------------------------------------------------
constexpr DWORD CARD_DATA_VERSION_FOUR = 4;
constexpr DWORD CARD_DATA_VERSION_FIVE = 5;
constexpr DWORD CARD_DATA_VERSION_SIX = 6;
// The version decides which members at the end of CARD_DATA exist, so this constant and the
// record's last group have to change together.
constexpr DWORD CARD_DATA_CURRENT_VERSION = CARD_DATA_VERSION_SIX;

// ---- Keys, PINs and algorithms --------------------------------------------------------------
constexpr DWORD AT_KEYEXCHANGE = 1;
constexpr DWORD AT_SIGNATURE = 2;

using PIN_ID = DWORD;
using PIN_SET = DWORD;
// A PIN_ID is a small number that doubles as a bit position in a PIN_SET. The two types are the
// same DWORD to the compiler, so passing one for the other gives no error.
constexpr PIN_ID ROLE_EVERYONE = 0;
constexpr PIN_ID ROLE_USER = 1;
constexpr PIN_ID ROLE_ADMIN = 2;
// Turns an id into its one-bit set: ROLE_USER (1) gives 2 and ROLE_ADMIN (2) gives 4, so both
// together are 6. The id must be below 32, because shifting a 32-bit value further is undefined.
constexpr PIN_SET CREATE_PIN_SET(PIN_ID id) { return PIN_SET{1} << id; }

// The enums name DWORD as their underlying type, so an enum member takes exactly four bytes in a
// record. They can also hold numbers with no enumerator, so a switch over a value from the other
// side needs a default path.
enum SECRET_TYPE : DWORD {
    AlphaNumericPinType = 0,
    ExternalPinType = 1,
    ChallengeResponsePinType = 2,
    EmptyPinType = 3,
};
// A purpose describes what the PIN is used for and is separate from its PIN_ID: ROLE_USER is 1,
// while AuthenticationPin is 0.
enum SECRET_PURPOSE : DWORD {
    AuthenticationPin = 0,
    DigitalSignaturePin = 1,
    EncryptionPin = 2,
    NonRepudiationPin = 3,
    AdministratorPin = 4,
    PrimaryCardPin = 5,
    UnblockOnlyPin = 6,
};
// Tells the provider how long it may keep a PIN it has been given. Only the timed policy needs a
// further number, which travels in `dwPinCachePolicyInfo`.
enum PIN_CACHE_POLICY_TYPE : DWORD {
    PinCacheNormal = 0,
    PinCacheTimed = 1,
    PinCacheNone = 2,
    PinCacheAlwaysPrompt = 3,
};
// Zero is the invalid condition, so a record that was merely zero-filled doesn't pass for one that
// grants access. The values are an enumeration, not bits: 3 isn't a combination of 1 and 2.
enum CARD_FILE_ACCESS_CONDITION : DWORD {
    InvalidAc = 0,
    EveryoneReadUserWriteAc = 1,
    UserWriteExecuteAc = 2,
    EveryoneReadAdminWriteAc = 3,
    UnknownAc = 4,
    UserReadWriteAc = 5,
    AdminReadWriteAc = 6,
};
// A separate numbering from that of files. The enumerators of both enums land in namespace md,
// which is why the zero value needs a name of its own here.
enum CARD_DIRECTORY_ACCESS_CONDITION : DWORD {
    InvalidDirAc = 0,
    UserCreateDeleteDirAc = 1,
    AdminCreateDeleteDirAc = 2,
};

// Cache modes are alternatives to compare for equality; NO_CACHE is 3 and would also pass bit
// tests for 1 and 2.
constexpr DWORD CP_CACHE_MODE_GLOBAL_CACHE = 1;
constexpr DWORD CP_CACHE_MODE_SESSION_ONLY = 2;
constexpr DWORD CP_CACHE_MODE_NO_CACHE = 3;
// Unlike the cache modes these are bits: a card that takes both plaintext and session PINs answers
// 1 | 2 = 3.
constexpr DWORD CARD_PIN_STRENGTH_PLAINTEXT = 1;
constexpr DWORD CARD_PIN_STRENGTH_SESSION_PIN = 2;

// Bits of `bFlags` in a container map record. The default container is also a valid one, so its
// flags are 1 | 2 = 3; test with a mask, since comparing with 1 would miss it.
constexpr BYTE CONTAINER_MAP_VALID_CONTAINER = 1;
constexpr BYTE CONTAINER_MAP_DEFAULT_CONTAINER = 2;

// CardAuthenticateEx flags.
constexpr DWORD CARD_AUTHENTICATE_GENERATE_SESSION_PIN = 0x10000000;
// The counterpart of the flag above: GENERATE asks for a session PIN in return, and this one says
// that the PIN data passed in is such a session PIN.
constexpr DWORD CARD_AUTHENTICATE_SESSION_PIN = 0x20000000;
constexpr DWORD CARD_PIN_SILENT_CONTEXT = 0x00000040;

// CardSignData flags and padding types.
constexpr DWORD CARD_BUFFER_SIZE_ONLY = 0x20000000;
// Goes into `dwSigningFlags` and says that `pPaddingInfo` and `dwPaddingType` are filled in.
// Signing flags have their own meaning per bit: CARD_BUFFER_SIZE_ONLY is the same number as
// CARD_AUTHENTICATE_SESSION_PIN, so flags can't be carried from one call to the other.
constexpr DWORD CARD_PADDING_INFO_PRESENT = 0x40000000;
// Padding types are single bits, so a set of supported paddings fits in one DWORD; PKCS1 and PSS
// together are 2 | 4 = 6.
constexpr DWORD CARD_PADDING_NONE = 0x00000001;
constexpr DWORD CARD_PADDING_PKCS1 = 0x00000002;
constexpr DWORD CARD_PADDING_PSS = 0x00000004;
constexpr DWORD CARD_PADDING_OAEP = 0x00000008;

// An ALG_ID packs a class into the top three bits of its low 16, a type below it and a number in
// the low nine bits. CALG_SHA_256 is 0x8000 (hash class) plus 12, which gives 0x800C.
constexpr ALG_ID CALG_MD2 = 0x8001;
constexpr ALG_ID CALG_MD4 = 0x8002;
constexpr ALG_ID CALG_MD5 = 0x8003;
constexpr ALG_ID CALG_SHA1 = 0x8004;
constexpr ALG_ID CALG_MAC = 0x8005;
// Stands for the MD5 and SHA-1 digests side by side, 16 + 20 = 36 bytes, as older TLS versions
// sign them; it isn't one hash function.
constexpr ALG_ID CALG_SSL3_SHAMD5 = 0x8008;
constexpr ALG_ID CALG_HMAC = 0x8009;
constexpr ALG_ID CALG_TLS1PRF = 0x800A;
constexpr ALG_ID CALG_HASH_REPLACE_OWF = 0x800B;
constexpr ALG_ID CALG_SHA_256 = 0x800C;
constexpr ALG_ID CALG_SHA_384 = 0x800D;
constexpr ALG_ID CALG_SHA_512 = 0x800E;
constexpr ALG_ID CALG_SCHANNEL_MASTER_HASH = 0xA003;
// The two RSA ids share the type bits 0x0400 and differ in class: 0x2000 for signature and 0x8000
// + 0x2000 for key exchange.
constexpr ALG_ID CALG_RSA_SIGN = 0x2400;
constexpr ALG_ID CALG_RSA_KEYX = 0xA400;

// ---- Names of properties, directories and files ----------------------------------------------
// Card properties (CardGetProperty / CardSetProperty).
constexpr LPCWSTR CP_CARD_FREE_SPACE = u"Free Space";
// Property names are keys to be compared by content, including spaces and letter case. The
// caller's string lives in another module, so comparing pointers would fail even for equal text.
constexpr LPCWSTR CP_CARD_CAPABILITIES = u"Capabilities";
constexpr LPCWSTR CP_CARD_KEYSIZES = u"Key Sizes";
constexpr LPCWSTR CP_CARD_READ_ONLY = u"Read Only Mode";
constexpr LPCWSTR CP_CARD_CACHE_MODE = u"Cache Mode";
constexpr LPCWSTR CP_SUPPORTS_WIN_X509_ENROLLMENT = u"Supports Windows x.509 Enrollment";
constexpr LPCWSTR CP_CARD_GUID = u"Card Identifier";
constexpr LPCWSTR CP_CARD_SERIAL_NO = u"Card Serial Number";
// PIN information is asked for one PIN at a time, with the PIN_ID passed in the call's `dwFlags`;
// the answer is a PIN_INFO.
constexpr LPCWSTR CP_CARD_PIN_INFO = u"PIN Information";
// The answer is a PIN_SET, not an array: a card with the user and admin PINs reports 2 | 4 = 6.
constexpr LPCWSTR CP_CARD_LIST_PINS = u"PIN List";
// Also answered as a PIN_SET, here holding the PINs that are verified at the moment; zero means
// none.
constexpr LPCWSTR CP_CARD_AUTHENTICATED_STATE = u"Authenticated State";
constexpr LPCWSTR CP_CARD_PIN_STRENGTH_VERIFY = u"PIN Strength Verify";
constexpr LPCWSTR CP_CARD_PIN_STRENGTH_CHANGE = u"PIN Strength Change";
constexpr LPCWSTR CP_CARD_PIN_STRENGTH_UNBLOCK = u"PIN Strength Unblock";
constexpr LPCWSTR CP_PARENT_WINDOW = u"Parent Window";
constexpr LPCWSTR CP_PIN_CONTEXT_STRING = u"PIN Context String";
// Container properties (CardGetContainerProperty).
constexpr LPCWSTR CCP_CONTAINER_INFO = u"Container Info";
// Links a container to the PIN that guards it, so the provider knows which PIN to present before
// using the key.
constexpr LPCWSTR CCP_PIN_IDENTIFIER = u"PIN Identifier";

// Directory and file names are narrow strings, matching the LPSTR parameters of the file calls,
// while property names are UTF-16. The container map and the root store belong in this directory;
// the cache file, card identifier and application list sit in the card's root.
constexpr const char* szBASE_CSP_DIR = "mscp";
constexpr const char* szCACHE_FILE = "cardcf";
constexpr const char* szCARD_IDENTIFIER_FILE = "cardid";
constexpr const char* szCARD_APPS = "cardapps";
constexpr const char* szCONTAINER_MAP_FILE = "cmapfile";
constexpr const char* szROOT_STORE_FILE = "msroots";

// ---- Records ----------------------------------------------------------------------------------
struct CARD_DATA;
using PCARD_DATA = CARD_DATA*;

// `dwVersion` comes first in the versioned records, so it can be read at offset 0 before anything
// is assumed about the rest.
struct CARD_CAPABILITIES {
    DWORD dwVersion;
    // BOOL is four bytes wide; a C++ `bool` here would shrink the record and move `fKeyGen` off
    // offset 8.
    BOOL fCertificateCompression;
    BOOL fKeyGen;
};

// Counts bytes and containers separately, because a card can have room for files and still have no
// free key container.
struct CARD_FREE_SPACE_INFO {
    DWORD dwVersion;
    DWORD dwBytesAvailable;
    DWORD dwKeyContainersAvailable;
    DWORD dwMaxKeyContainers;
};

// Lengths are in bits and describe a series from minimum to maximum: 1024, 2048 and an increment
// of 512 stand for 1024, 1536 and 2048.
struct CARD_KEY_SIZES {
    DWORD dwVersion;
    DWORD dwMinimumBitlen;
    DWORD dwDefaultBitlen;
    DWORD dwMaximumBitlen;
    DWORD dwIncrementalBitlen;
};

// `cbFileSize` is a length in bytes, and the access condition uses the file enum, not the
// directory one.
struct CARD_FILE_INFO {
    DWORD dwVersion;
    DWORD cbFileSize;
    CARD_FILE_ACCESS_CONDITION AccessCondition;
};

// Embedded by value in PIN_INFO, so a member added here would also move `dwFlags` there.
struct PIN_CACHE_POLICY {
    DWORD dwVersion;
    PIN_CACHE_POLICY_TYPE PinCachePolicyType;
    DWORD dwPinCachePolicyInfo;
};

// The two permission members are PIN_SETs: 2 names the user, 4 the admin and 6 both. Writing a
// bare role id would name the wrong role, since ROLE_ADMIN (2) read as a set means the user.
struct PIN_INFO {
    DWORD dwVersion;
    SECRET_TYPE PinType;
    SECRET_PURPOSE PinPurpose;
    PIN_SET dwChangePermission;
    PIN_SET dwUnblockPermission;
    PIN_CACHE_POLICY PinCachePolicy;
    DWORD dwFlags;
};

// One entry of the container map file, which is a plain array of these. The container index is the
// position in that array, so entry 3 starts at byte 3 * 86 = 258, and removing an entry from the
// middle would renumber those after it.
struct CONTAINER_MAP_RECORD {
    // Room for 39 UTF-16 units and the terminating zero.
    WCHAR wszGuid[40];
    BYTE bFlags;
    BYTE bReserved;
    // Key sizes are in bits; zero means that the container has no key of that kind.
    WORD wSigKeySizeBits;
    WORD wKeyExchangeKeySizeBits;
};

// Each public key is a byte count followed by a pointer to an RSA public-key blob. A 2048-bit key
// takes 8 + 12 + 256 = 276 bytes. The minidriver allocates the blobs with the caller's allocator,
// and the caller frees them.
struct CONTAINER_INFO {
    DWORD dwVersion;
    DWORD dwReserved;
    DWORD cbSigPublicKey;
    PBYTE pbSigPublicKey;
    DWORD cbKeyExPublicKey;
    PBYTE pbKeyExPublicKey;
};

// The content of the "cardcf" file.
struct CARD_CACHE_FILE_FORMAT {
    // The freshness members are counters that change when that part of the card changes, which
    // lets a provider detect stale cached data. They are narrow and wrap (a BYTE goes from 255 to
    // 0), so compare them for equality and not for order.
    BYTE bVersion;
    BYTE bPinsFreshness;
    WORD wContainersFreshness;
    WORD wFilesFreshness;
};

// The PKCS #1 padding information that CardSignData may get in pPaddingInfo (also the layout of
// the PSS and OAEP records' first member).
struct BCRYPT_PKCS1_PADDING_INFO {
    // A UTF-16 algorithm name, not an ALG_ID. A null pointer asks for PKCS #1 padding without a
    // hash identifier in front of the data.
    LPCWSTR pszAlgId;
};

// Carries both the request and the answer of a signing call. The caller fills the key choice,
// flags, hash and input; the minidriver sets `pbSignedData` and `cbSignedData`. The index is a
// single byte, and the three bytes after it are alignment padding.
struct CARD_SIGNING_INFO {
    DWORD dwVersion;
    BYTE bContainerIndex;
    DWORD dwKeySpec;
    // With CARD_BUFFER_SIZE_ONLY the caller wants just the length in `cbSignedData`; for a
    // 2048-bit RSA key that is 256.
    DWORD dwSigningFlags;
    ALG_ID aiHashAlg;
    PBYTE pbData;
    DWORD cbData;
    PBYTE pbSignedData;
    DWORD cbSignedData;
    // Untyped because its layout depends on `dwPaddingType`; settle the type before casting the
    // pointer.
    PVOID pPaddingInfo;
    DWORD dwPaddingType;
};

// The RSA public-key blob: a blob header, the RSA key header, then the modulus (little-endian).
struct BLOBHEADER {
    // For a public key this is PUBLICKEYBLOB and the next byte CUR_BLOB_VERSION; `aiKeyAlg` then
    // tells a signature key from an exchange key.
    BYTE bType;
    BYTE bVersion;
    WORD reserved;
    ALG_ID aiKeyAlg;
};
struct RSAPUBKEY {
    // Must be RSA1_MAGIC for a public key. `bitlen` gives the modulus length that follows the
    // header, bitlen / 8 bytes.
    DWORD magic;
    DWORD bitlen;
    DWORD pubexp;
};
constexpr BYTE PUBLICKEYBLOB = 0x06;
constexpr BYTE CUR_BLOB_VERSION = 0x02;
// Written in little-endian order the number becomes the bytes 52 53 41 31, which spell the text.
constexpr DWORD RSA1_MAGIC = 0x31415352;  // "RSA1"

// Records of the refused entry points: the minidriver never looks inside them.
struct CARD_RSA_DECRYPT_INFO;
// Declared but not defined, so code can pass a pointer along, while taking its size or reading a
// member doesn't compile.
struct CARD_DH_AGREEMENT_INFO;
struct CARD_DERIVE_KEY;

// ---- Entry points -----------------------------------------------------------------------------
// The caller's allocator.
using PFN_CSP_ALLOC = PVOID (*)(SIZE_T size);
using PFN_CSP_REALLOC = PVOID (*)(PVOID address, SIZE_T size);
using PFN_CSP_FREE = void (*)(PVOID address);
// The caller's file cache and padding helper (the minidriver uses none of them).
using PFN_CSP_CACHE_ADD_FILE = DWORD (*)(PVOID cacheContext, LPWSTR tag, DWORD flags, PBYTE data, DWORD size);
using PFN_CSP_CACHE_LOOKUP_FILE = DWORD (*)(PVOID cacheContext, LPWSTR tag, DWORD flags, PBYTE* data, PDWORD size);
using PFN_CSP_CACHE_DELETE_FILE = DWORD (*)(PVOID cacheContext, LPWSTR tag, DWORD flags);
using PFN_CSP_PAD_DATA = DWORD (*)(CARD_SIGNING_INFO* info, DWORD maxWidth, DWORD* paddedSize, PBYTE* padded);
using PFN_CSP_GET_DH_AGREEMENT = DWORD (*)(PCARD_DATA, PVOID agreement, BYTE* index, DWORD flags);

using PFN_CARD_DELETE_CONTEXT = DWORD (*)(PCARD_DATA);
using PFN_CARD_QUERY_CAPABILITIES = DWORD (*)(PCARD_DATA, CARD_CAPABILITIES*);
using PFN_CARD_DELETE_CONTAINER = DWORD (*)(PCARD_DATA, BYTE, DWORD);
using PFN_CARD_CREATE_CONTAINER = DWORD (*)(PCARD_DATA, BYTE, DWORD, DWORD, DWORD, PBYTE);
using PFN_CARD_GET_CONTAINER_INFO = DWORD (*)(PCARD_DATA, BYTE, DWORD, CONTAINER_INFO*);
using PFN_CARD_AUTHENTICATE_PIN = DWORD (*)(PCARD_DATA, LPWSTR, PBYTE, DWORD, PDWORD);
using PFN_CARD_GET_CHALLENGE = DWORD (*)(PCARD_DATA, PBYTE*, PDWORD);
using PFN_CARD_AUTHENTICATE_CHALLENGE = DWORD (*)(PCARD_DATA, PBYTE, DWORD, PDWORD);
using PFN_CARD_UNBLOCK_PIN = DWORD (*)(PCARD_DATA, LPWSTR, PBYTE, DWORD, PBYTE, DWORD, DWORD, DWORD);
using PFN_CARD_CHANGE_AUTHENTICATOR = DWORD (*)(PCARD_DATA, LPWSTR, PBYTE, DWORD, PBYTE, DWORD, DWORD, DWORD, PDWORD);
using PFN_CARD_DEAUTHENTICATE = DWORD (*)(PCARD_DATA, LPWSTR, DWORD);
using PFN_CARD_CREATE_DIRECTORY = DWORD (*)(PCARD_DATA, LPSTR, CARD_DIRECTORY_ACCESS_CONDITION);
using PFN_CARD_DELETE_DIRECTORY = DWORD (*)(PCARD_DATA, LPSTR);
using PFN_CARD_CREATE_FILE = DWORD (*)(PCARD_DATA, LPSTR, LPSTR, DWORD, CARD_FILE_ACCESS_CONDITION);
using PFN_CARD_READ_FILE = DWORD (*)(PCARD_DATA, LPSTR, LPSTR, DWORD, PBYTE*, PDWORD);
using PFN_CARD_WRITE_FILE = DWORD (*)(PCARD_DATA, LPSTR, LPSTR, DWORD, PBYTE, DWORD);
using PFN_CARD_DELETE_FILE = DWORD (*)(PCARD_DATA, LPSTR, LPSTR, DWORD);
using PFN_CARD_ENUM_FILES = DWORD (*)(PCARD_DATA, LPSTR, LPSTR*, PDWORD, DWORD);
using PFN_CARD_GET_FILE_INFO = DWORD (*)(PCARD_DATA, LPSTR, LPSTR, CARD_FILE_INFO*);
using PFN_CARD_QUERY_FREE_SPACE = DWORD (*)(PCARD_DATA, DWORD, CARD_FREE_SPACE_INFO*);
using PFN_CARD_QUERY_KEY_SIZES = DWORD (*)(PCARD_DATA, DWORD, DWORD, CARD_KEY_SIZES*);
using PFN_CARD_SIGN_DATA = DWORD (*)(PCARD_DATA, CARD_SIGNING_INFO*);
using PFN_CARD_RSA_DECRYPT = DWORD (*)(PCARD_DATA, CARD_RSA_DECRYPT_INFO*);
using PFN_CARD_CONSTRUCT_DH_AGREEMENT = DWORD (*)(PCARD_DATA, CARD_DH_AGREEMENT_INFO*);
using PFN_CARD_DERIVE_KEY = DWORD (*)(PCARD_DATA, CARD_DERIVE_KEY*);
using PFN_CARD_DESTROY_DH_AGREEMENT = DWORD (*)(PCARD_DATA, BYTE, DWORD);
using PFN_CARD_GET_CHALLENGE_EX = DWORD (*)(PCARD_DATA, PIN_ID, PBYTE*, PDWORD, DWORD);
using PFN_CARD_AUTHENTICATE_EX = DWORD (*)(PCARD_DATA, PIN_ID, DWORD, PBYTE, DWORD, PBYTE*, PDWORD, PDWORD);
using PFN_CARD_CHANGE_AUTHENTICATOR_EX = DWORD (*)(PCARD_DATA, DWORD, PIN_ID, PBYTE, DWORD, PIN_ID, PBYTE, DWORD, DWORD,
                                                   PDWORD);
using PFN_CARD_DEAUTHENTICATE_EX = DWORD (*)(PCARD_DATA, PIN_SET, DWORD);
using PFN_CARD_GET_CONTAINER_PROPERTY = DWORD (*)(PCARD_DATA, BYTE, LPCWSTR, PBYTE, DWORD, PDWORD, DWORD);
using PFN_CARD_SET_CONTAINER_PROPERTY = DWORD (*)(PCARD_DATA, BYTE, LPCWSTR, PBYTE, DWORD, DWORD);
using PFN_CARD_GET_PROPERTY = DWORD (*)(PCARD_DATA, LPCWSTR, PBYTE, DWORD, PDWORD, DWORD);
using PFN_CARD_SET_PROPERTY = DWORD (*)(PCARD_DATA, LPCWSTR, PBYTE, DWORD, DWORD);

// The card-data record: the caller fills the first part and the card handles; the minidriver
// answers the version it speaks and fills the function members and its own context.
struct CARD_DATA {
    // A four-byte number in a pointer-sized slot: in a 64-bit process four bytes of padding follow
    // it.
    DWORD dwVersion;
    PBYTE pbAtr;
    // Length of the ATR in bytes; `pbAtr` is binary data without a terminator and can contain zero
    // bytes.
    DWORD cbAtr;
    LPWSTR pwszCardName;
    // Buffers handed back to the caller have to come from this function, because the caller
    // releases them with its own `pfnCspFree`; memory from `new` or `malloc` would be freed by the
    // wrong heap.
    PFN_CSP_ALLOC pfnCspAlloc;
    PFN_CSP_REALLOC pfnCspReAlloc;
    PFN_CSP_FREE pfnCspFree;
    PFN_CSP_CACHE_ADD_FILE pfnCspCacheAddFile;
    PFN_CSP_CACHE_LOOKUP_FILE pfnCspCacheLookupFile;
    PFN_CSP_CACHE_DELETE_FILE pfnCspCacheDeleteFile;
    PVOID pvCacheContext;
    PFN_CSP_PAD_DATA pfnCspPadData;
    // Both handles belong to the caller, so the minidriver uses them but doesn't release or
    // disconnect them.
    SCARDCONTEXT hSCardCtx;
    SCARDHANDLE hScard;
    // Opaque to the caller and the minidriver's place for per-card state, which is tied to this
    // record and ends with CardDeleteContext.
    PVOID pvVendorSpecific;

    // From here on the order of members is the interface: a caller finds a function by its offset,
    // so swapping two members would make it call the wrong function with the wrong arguments.
    PFN_CARD_DELETE_CONTEXT pfnCardDeleteContext;
    PFN_CARD_QUERY_CAPABILITIES pfnCardQueryCapabilities;
    PFN_CARD_DELETE_CONTAINER pfnCardDeleteContainer;
    PFN_CARD_CREATE_CONTAINER pfnCardCreateContainer;
    PFN_CARD_GET_CONTAINER_INFO pfnCardGetContainerInfo;
    PFN_CARD_AUTHENTICATE_PIN pfnCardAuthenticatePin;
    PFN_CARD_GET_CHALLENGE pfnCardGetChallenge;
    PFN_CARD_AUTHENTICATE_CHALLENGE pfnCardAuthenticateChallenge;
    PFN_CARD_UNBLOCK_PIN pfnCardUnblockPin;
    PFN_CARD_CHANGE_AUTHENTICATOR pfnCardChangeAuthenticator;
    PFN_CARD_DEAUTHENTICATE pfnCardDeauthenticate;
    PFN_CARD_CREATE_DIRECTORY pfnCardCreateDirectory;
    PFN_CARD_DELETE_DIRECTORY pfnCardDeleteDirectory;
    // The two unused slots, 28 and 29, hold the place of their successors; without them
    // `pfnCardReadFile` would move from slot 31 to 29.
    PVOID pvUnused3;
    PVOID pvUnused4;
    PFN_CARD_CREATE_FILE pfnCardCreateFile;
    PFN_CARD_READ_FILE pfnCardReadFile;
    PFN_CARD_WRITE_FILE pfnCardWriteFile;
    PFN_CARD_DELETE_FILE pfnCardDeleteFile;
    PFN_CARD_ENUM_FILES pfnCardEnumFiles;
    PFN_CARD_GET_FILE_INFO pfnCardGetFileInfo;
    PFN_CARD_QUERY_FREE_SPACE pfnCardQueryFreeSpace;
    PFN_CARD_QUERY_KEY_SIZES pfnCardQueryKeySizes;
    PFN_CARD_SIGN_DATA pfnCardSignData;
    PFN_CARD_RSA_DECRYPT pfnCardRSADecrypt;
    // Slot 40 is the last one of version 4, so such a record covers 41 slots, or 328 bytes in a
    // 64-bit process. Members beyond it may be touched only when the agreed version includes them.
    PFN_CARD_CONSTRUCT_DH_AGREEMENT pfnCardConstructDHAgreement;

    // From version 5.
    PFN_CARD_DERIVE_KEY pfnCardDeriveKey;
    PFN_CARD_DESTROY_DH_AGREEMENT pfnCardDestroyDHAgreement;
    // Runs in the opposite direction from its neighbours: it is a function of the caller, among
    // members that the minidriver fills.
    PFN_CSP_GET_DH_AGREEMENT pfnCspGetDHAgreement;

    // From version 6.
    PFN_CARD_GET_CHALLENGE_EX pfnCardGetChallengeEx;
    // Names the PIN by PIN_ID, where the older `pfnCardAuthenticatePin` takes a user name string.
    PFN_CARD_AUTHENTICATE_EX pfnCardAuthenticateEx;
    PFN_CARD_CHANGE_AUTHENTICATOR_EX pfnCardChangeAuthenticatorEx;
    PFN_CARD_DEAUTHENTICATE_EX pfnCardDeauthenticateEx;
    PFN_CARD_GET_CONTAINER_PROPERTY pfnCardGetContainerProperty;
    PFN_CARD_SET_CONTAINER_PROPERTY pfnCardSetContainerProperty;
    PFN_CARD_GET_PROPERTY pfnCardGetProperty;
    // Slot 51, the end of the record; a further member would change the total size checked below.
    PFN_CARD_SET_PROPERTY pfnCardSetProperty;
};

// The PC/SC part 10 PIN verification record (packed: the reader reads it byte by byte).
#pragma pack(push, 1)
struct PIN_VERIFY_STRUCTURE {
    // Time-outs are in seconds; this one covers the wait for the first key and the next one the
    // wait after it.
    BYTE bTimerOut;
    BYTE bTimerOut2;
    BYTE bmFormatString;
    BYTE bmPINBlockString;
    BYTE bmPINLengthFormat;
    // Two limits in one WORD, the minimum PIN length in the high byte and the maximum in the low
    // byte: 0x0408 allows 4 to 8 digits. Packing puts it at the odd offset 5, so access it through
    // the record and not through a plain `WORD*`.
    WORD wPINMaxExtraDigit;
    // A bit set of the events that end the entry: 1 for maximum length reached, 2 for the
    // confirmation key, 4 for time-out.
    BYTE bEntryValidationCondition;
    BYTE bNumberMessage;
    WORD wLangId;
    BYTE bMsgIndex;
    BYTE bTeoPrologue[3];
    // Counts the bytes used in `abData`, so it can't exceed 13 with this record.
    std::uint32_t ulDataLength;
    BYTE abData[13];
};
#pragma pack(pop)

// ---- Layout checks, for both pointer sizes ------------------------------------------------------
constexpr bool kWide = sizeof(void*) == 8;
// Picks the expected number for this build: `ptrSized(40, 24)` is 40 with 8-byte pointers and 24
// with 4-byte ones.
constexpr std::size_t ptrSized(std::size_t wide, std::size_t narrow) { return kWide ? wide : narrow; }
// Needed because `ptrSized` treats everything that isn't 8 bytes wide as 32-bit; another pointer
// size would be checked against the wrong numbers.
static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "64-bit or 32-bit processes only");

// The expected numbers come from the interface, not from these structs, so when an assertion fails
// after an edit, it is the record that has to give way.
static_assert(sizeof(CARD_CAPABILITIES) == 12);
static_assert(offsetof(CARD_CAPABILITIES, fCertificateCompression) == 4 && offsetof(CARD_CAPABILITIES, fKeyGen) == 8);
static_assert(sizeof(CARD_FREE_SPACE_INFO) == 16);
static_assert(offsetof(CARD_FREE_SPACE_INFO, dwBytesAvailable) == 4 &&
              offsetof(CARD_FREE_SPACE_INFO, dwKeyContainersAvailable) == 8 &&
              offsetof(CARD_FREE_SPACE_INFO, dwMaxKeyContainers) == 12);
static_assert(sizeof(CARD_KEY_SIZES) == 20);
static_assert(offsetof(CARD_KEY_SIZES, dwMinimumBitlen) == 4 && offsetof(CARD_KEY_SIZES, dwDefaultBitlen) == 8 &&
              offsetof(CARD_KEY_SIZES, dwMaximumBitlen) == 12 && offsetof(CARD_KEY_SIZES, dwIncrementalBitlen) == 16);
static_assert(sizeof(CARD_FILE_INFO) == 12);
static_assert(offsetof(CARD_FILE_INFO, cbFileSize) == 4 && offsetof(CARD_FILE_INFO, AccessCondition) == 8);
static_assert(sizeof(PIN_CACHE_POLICY) == 12);
// Five DWORD-sized members, the embedded 12-byte policy and the flags: 20 + 12 + 4 = 36.
static_assert(sizeof(PIN_INFO) == 36);
static_assert(offsetof(PIN_INFO, PinType) == 4 && offsetof(PIN_INFO, PinPurpose) == 8 &&
              offsetof(PIN_INFO, dwChangePermission) == 12 && offsetof(PIN_INFO, dwUnblockPermission) == 16 &&
              offsetof(PIN_INFO, PinCachePolicy) == 20 && offsetof(PIN_INFO, dwFlags) == 32);
// 40 * 2 bytes of name, two single bytes and two WORDs make 86. The widest member needs only
// 2-byte alignment, so there is no padding at the end and the array in the file has no gaps.
static_assert(sizeof(CONTAINER_MAP_RECORD) == 86);
static_assert(offsetof(CONTAINER_MAP_RECORD, bFlags) == 80 && offsetof(CONTAINER_MAP_RECORD, bReserved) == 81 &&
              offsetof(CONTAINER_MAP_RECORD, wSigKeySizeBits) == 82 &&
              offsetof(CONTAINER_MAP_RECORD, wKeyExchangeKeySizeBits) == 84);
static_assert(sizeof(CARD_CACHE_FILE_FORMAT) == 6);
// With 8-byte pointers each count before a pointer gets 4 bytes of padding: 12 + 4 + 8 + 4 + 4 + 8
// = 40. With 4-byte pointers there is none: 12 + 4 + 4 + 4 = 24.
static_assert(sizeof(CONTAINER_INFO) == ptrSized(40, 24));
static_assert(offsetof(CONTAINER_INFO, dwReserved) == 4 && offsetof(CONTAINER_INFO, cbSigPublicKey) == 8 &&
              offsetof(CONTAINER_INFO, pbSigPublicKey) == ptrSized(16, 12) &&
              offsetof(CONTAINER_INFO, cbKeyExPublicKey) == ptrSized(24, 16) &&
              offsetof(CONTAINER_INFO, pbKeyExPublicKey) == ptrSized(32, 20));
static_assert(sizeof(BCRYPT_PKCS1_PADDING_INFO) == ptrSized(8, 4));
// In 64-bit the last DWORD ends at 68 and the record is padded to 72, a multiple of its 8-byte
// alignment; in 32-bit it ends at 44 with nothing added.
static_assert(sizeof(CARD_SIGNING_INFO) == ptrSized(72, 44));
static_assert(offsetof(CARD_SIGNING_INFO, bContainerIndex) == 4 && offsetof(CARD_SIGNING_INFO, dwKeySpec) == 8 &&
              offsetof(CARD_SIGNING_INFO, dwSigningFlags) == 12 && offsetof(CARD_SIGNING_INFO, aiHashAlg) == 16 &&
              offsetof(CARD_SIGNING_INFO, pbData) == ptrSized(24, 20) &&
              offsetof(CARD_SIGNING_INFO, cbData) == ptrSized(32, 24) &&
              offsetof(CARD_SIGNING_INFO, pbSignedData) == ptrSized(40, 28) &&
              offsetof(CARD_SIGNING_INFO, cbSignedData) == ptrSized(48, 32) &&
              offsetof(CARD_SIGNING_INFO, pPaddingInfo) == ptrSized(56, 36) &&
              offsetof(CARD_SIGNING_INFO, dwPaddingType) == ptrSized(64, 40));
static_assert(sizeof(BLOBHEADER) == 8 && offsetof(BLOBHEADER, aiKeyAlg) == 4);
static_assert(sizeof(RSAPUBKEY) == 12);
// Holds only with one-byte packing: `abData` starts at 19 and its 13 bytes end at 32.
static_assert(sizeof(PIN_VERIFY_STRUCTURE) == 32);
static_assert(offsetof(PIN_VERIFY_STRUCTURE, wPINMaxExtraDigit) == 5 &&
              offsetof(PIN_VERIFY_STRUCTURE, bEntryValidationCondition) == 7 &&
              offsetof(PIN_VERIFY_STRUCTURE, wLangId) == 9 && offsetof(PIN_VERIFY_STRUCTURE, bMsgIndex) == 11 &&
              offsetof(PIN_VERIFY_STRUCTURE, ulDataLength) == 15 && offsetof(PIN_VERIFY_STRUCTURE, abData) == 19);

// CARD_DATA: one DWORD-or-pointer slot per member, each pointer-sized and aligned.
constexpr std::size_t cardDataSlot(std::size_t index) { return index * sizeof(void*); }
// The slot rule works because the two DWORD members, `dwVersion` and `cbAtr`, are each followed by
// a pointer. Two DWORDs in a row would share one slot in a 64-bit process and shift everything
// after them.
static_assert(offsetof(CARD_DATA, pbAtr) == cardDataSlot(1) && offsetof(CARD_DATA, cbAtr) == cardDataSlot(2) &&
              offsetof(CARD_DATA, pwszCardName) == cardDataSlot(3) &&
              offsetof(CARD_DATA, pfnCspAlloc) == cardDataSlot(4) &&
              offsetof(CARD_DATA, pfnCspReAlloc) == cardDataSlot(5) &&
              offsetof(CARD_DATA, pfnCspFree) == cardDataSlot(6) &&
              offsetof(CARD_DATA, pfnCspPadData) == cardDataSlot(11) &&
              offsetof(CARD_DATA, hSCardCtx) == cardDataSlot(12) && offsetof(CARD_DATA, hScard) == cardDataSlot(13) &&
              offsetof(CARD_DATA, pvVendorSpecific) == cardDataSlot(14) &&
              offsetof(CARD_DATA, pfnCardDeleteContext) == cardDataSlot(15) &&
              offsetof(CARD_DATA, pfnCardDeauthenticate) == cardDataSlot(25) &&
              offsetof(CARD_DATA, pfnCardReadFile) == cardDataSlot(31) &&
              offsetof(CARD_DATA, pfnCardSignData) == cardDataSlot(38) &&
              offsetof(CARD_DATA, pfnCardConstructDHAgreement) == cardDataSlot(40) &&
              offsetof(CARD_DATA, pfnCardDeriveKey) == cardDataSlot(41) &&
              offsetof(CARD_DATA, pfnCardGetChallengeEx) == cardDataSlot(44) &&
              offsetof(CARD_DATA, pfnCardSetProperty) == cardDataSlot(51));
// Repeats two offsets as plain numbers, so they don't depend on `cardDataSlot`: slot 13 is 104 or
// 52, and slot 38 is 304 or 152.
static_assert(offsetof(CARD_DATA, hScard) == ptrSized(104, 52) &&
              offsetof(CARD_DATA, pfnCardSignData) == ptrSized(304, 152));
// Slots 0 to 51 make 52, and 52 * 8 = 416 or 52 * 4 = 208.
static_assert(sizeof(CARD_DATA) == ptrSized(416, 208));

}  // namespace md

// The entry points, exported by name with C linkage.
extern "C" {
// Has to come first: it fills the function members through which the other calls are reached.
md::DWORD CardAcquireContext(md::PCARD_DATA pCardData, md::DWORD dwFlags);
// The closing call for a record that CardAcquireContext has set up; its function members aren't to
// be used afterwards.
md::DWORD CardDeleteContext(md::PCARD_DATA pCardData);
md::DWORD CardQueryCapabilities(md::PCARD_DATA pCardData, md::CARD_CAPABILITIES* pCardCapabilities);
md::DWORD CardDeleteContainer(md::PCARD_DATA pCardData, md::BYTE bContainerIndex, md::DWORD dwReserved);
md::DWORD CardCreateContainer(md::PCARD_DATA pCardData, md::BYTE bContainerIndex, md::DWORD dwFlags,
                              md::DWORD dwKeySpec, md::DWORD dwKeySize, md::PBYTE pbKeyData);
md::DWORD CardGetContainerInfo(md::PCARD_DATA pCardData, md::BYTE bContainerIndex, md::DWORD dwFlags,
                               md::CONTAINER_INFO* pContainerInfo);
// `cbPin` gives the length, so the PIN needn't be zero-terminated. The attempts counter is an
// answer for the case of a wrong PIN.
md::DWORD CardAuthenticatePin(md::PCARD_DATA pCardData, md::LPWSTR pwszUserId, md::PBYTE pbPin, md::DWORD cbPin,
                              md::PDWORD pcAttemptsRemaining);
// First half of a challenge and response: the caller computes an answer to these bytes and passes
// it to CardAuthenticateChallenge, so no other challenge should be fetched in between.
md::DWORD CardGetChallenge(md::PCARD_DATA pCardData, md::PBYTE* ppbChallengeData, md::PDWORD pcbChallengeData);
md::DWORD CardAuthenticateChallenge(md::PCARD_DATA pCardData, md::PBYTE pbResponseData, md::DWORD cbResponseData,
                                    md::PDWORD pcAttemptsRemaining);
md::DWORD CardUnblockPin(md::PCARD_DATA pCardData, md::LPWSTR pwszUserId, md::PBYTE pbAuthenticationData,
                         md::DWORD cbAuthenticationData, md::PBYTE pbNewPinData, md::DWORD cbNewPinData,
                         md::DWORD cRetryCount, md::DWORD dwFlags);
md::DWORD CardChangeAuthenticator(md::PCARD_DATA pCardData, md::LPWSTR pwszUserId, md::PBYTE pbCurrentAuthenticator,
                                  md::DWORD cbCurrentAuthenticator, md::PBYTE pbNewAuthenticator,
                                  md::DWORD cbNewAuthenticator, md::DWORD cRetryCount, md::DWORD dwFlags,
                                  md::PDWORD pcAttemptsRemaining);
md::DWORD CardDeauthenticate(md::PCARD_DATA pCardData, md::LPWSTR pwszUserId, md::DWORD dwFlags);
md::DWORD CardCreateDirectory(md::PCARD_DATA pCardData, md::LPSTR pszDirectoryName,
                              md::CARD_DIRECTORY_ACCESS_CONDITION AccessCondition);
md::DWORD CardDeleteDirectory(md::PCARD_DATA pCardData, md::LPSTR pszDirectoryName);
md::DWORD CardCreateFile(md::PCARD_DATA pCardData, md::LPSTR pszDirectoryName, md::LPSTR pszFileName,
                         md::DWORD cbInitialCreationSize, md::CARD_FILE_ACCESS_CONDITION AccessCondition);
// The file content comes back in a new buffer through `ppbData`, allocated with `pfnCspAlloc` and
// owned by the caller.
md::DWORD CardReadFile(md::PCARD_DATA pCardData, md::LPSTR pszDirectoryName, md::LPSTR pszFileName, md::DWORD dwFlags,
                       md::PBYTE* ppbData, md::PDWORD pcbData);
md::DWORD CardWriteFile(md::PCARD_DATA pCardData, md::LPSTR pszDirectoryName, md::LPSTR pszFileName, md::DWORD dwFlags,
                        md::PBYTE pbData, md::DWORD cbData);
md::DWORD CardDeleteFile(md::PCARD_DATA pCardData, md::LPSTR pszDirectoryName, md::LPSTR pszFileName,
                         md::DWORD dwFlags);
// The names come back as one block, each ended by a zero and the whole by another: "cmapfile" and
// "msroots" take 9 + 8 + 1 = 18 bytes.
md::DWORD CardEnumFiles(md::PCARD_DATA pCardData, md::LPSTR pszDirectoryName, md::LPSTR* pmszFileNames,
                        md::PDWORD pdwcbFileName, md::DWORD dwFlags);
md::DWORD CardGetFileInfo(md::PCARD_DATA pCardData, md::LPSTR pszDirectoryName, md::LPSTR pszFileName,
                          md::CARD_FILE_INFO* pCardFileInfo);
md::DWORD CardQueryFreeSpace(md::PCARD_DATA pCardData, md::DWORD dwFlags, md::CARD_FREE_SPACE_INFO* pCardFreeSpaceInfo);
md::DWORD CardQueryKeySizes(md::PCARD_DATA pCardData, md::DWORD dwKeySpec, md::DWORD dwFlags,
                            md::CARD_KEY_SIZES* pKeySizes);
md::DWORD CardSignData(md::PCARD_DATA pCardData, md::CARD_SIGNING_INFO* pInfo);
md::DWORD CardRSADecrypt(md::PCARD_DATA pCardData, md::CARD_RSA_DECRYPT_INFO* pInfo);
md::DWORD CardConstructDHAgreement(md::PCARD_DATA pCardData, md::CARD_DH_AGREEMENT_INFO* pAgreementInfo);
md::DWORD CardDeriveKey(md::PCARD_DATA pCardData, md::CARD_DERIVE_KEY* pAgreementInfo);
md::DWORD CardDestroyDHAgreement(md::PCARD_DATA pCardData, md::BYTE bSecretAgreementIndex, md::DWORD dwFlags);
md::DWORD CardGetChallengeEx(md::PCARD_DATA pCardData, md::PIN_ID PinId, md::PBYTE* ppbChallengeData,
                             md::PDWORD pcbChallengeData, md::DWORD dwFlags);
// The session PIN outputs matter only with CARD_AUTHENTICATE_GENERATE_SESSION_PIN; an ordinary
// verification has nothing to return there.
md::DWORD CardAuthenticateEx(md::PCARD_DATA pCardData, md::PIN_ID PinId, md::DWORD dwFlags, md::PBYTE pbPinData,
                             md::DWORD cbPinData, md::PBYTE* ppbSessionPin, md::PDWORD pcbSessionPin,
                             md::PDWORD pcAttemptsRemaining);
// Two ids, because the PIN that authorises the change and the PIN being changed may differ, as
// when the admin sets a new user PIN.
md::DWORD CardChangeAuthenticatorEx(md::PCARD_DATA pCardData, md::DWORD dwFlags, md::PIN_ID dwAuthenticatingPinId,
                                    md::PBYTE pbAuthenticatingPinData, md::DWORD cbAuthenticatingPinData,
                                    md::PIN_ID dwTargetPinId, md::PBYTE pbTargetData, md::DWORD cbTargetData,
                                    md::DWORD cRetryCount, md::PDWORD pcAttemptsRemaining);
// Despite its name `PinId` is a PIN_SET: to drop the user's authentication pass 2, not ROLE_USER
// (1), which as a set means ROLE_EVERYONE.
md::DWORD CardDeauthenticateEx(md::PCARD_DATA pCardData, md::PIN_SET PinId, md::DWORD dwFlags);
md::DWORD CardGetContainerProperty(md::PCARD_DATA pCardData, md::BYTE bContainerIndex, md::LPCWSTR wszProperty,
                                   md::PBYTE pbData, md::DWORD cbData, md::PDWORD pdwDataLen, md::DWORD dwFlags);
md::DWORD CardSetContainerProperty(md::PCARD_DATA pCardData, md::BYTE bContainerIndex, md::LPCWSTR wszProperty,
                                   md::PBYTE pbData, md::DWORD cbDataLen, md::DWORD dwFlags);
// The caller supplies the buffer here, unlike with CardReadFile. `cbData` is its capacity and
// `pdwDataLen` receives the length of the value, so the two must not be mixed up.
md::DWORD CardGetProperty(md::PCARD_DATA pCardData, md::LPCWSTR wszProperty, md::PBYTE pbData, md::DWORD cbData,
                          md::PDWORD pdwDataLen, md::DWORD dwFlags);
// The layout of `pbData` depends on the property name, so `cbDataLen` has to be checked against
// that property's type before the bytes are read.
md::DWORD CardSetProperty(md::PCARD_DATA pCardData, md::LPCWSTR wszProperty, md::PBYTE pbData, md::DWORD cbDataLen,
                          md::DWORD dwFlags);
}
