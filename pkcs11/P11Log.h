// The module's own log file, apart from the other libraries' logs: the module runs inside programs
// that know nothing of the rest of the system. One line per message, opened and closed each time,
// so that several processes can append to the same file.
//
// A message format whose second character is ':' starts with a level letter: "E:" is always
// written, "W:" from level 1, "S:" from level 2, "I:" from level 3, any other letter never; a
// format without such a prefix is always written. The module runs at level 1.
//
// The file is ".quarn-pkcs11.log" in the user's data folder (created 0700 when missing), opened
// with O_NOFOLLOW and created 0600; without a data folder nothing is written. No PIN is ever
// handed to these functions.
#ifndef JURN_PKCS11_P11LOG_H
#define JURN_PKCS11_P11LOG_H

#include "pkcs11/Cryptoki.h"

#include <string>

namespace jurn_p11 {

// Sets the file path and the level (1); run by every C_Initialize.
void p11_log_setup();
// The path in force; empty before the first set-up or when logging is off.
std::string p11_log_path();
// For the tests: another level (only the low 4 bits count).
void p11_log_set_level(int level);

void p11_log(const char* function, const char* format, ...) __attribute__((format(printf, 2, 3)));
void p11_log_attribute(const CK_ATTRIBUTE* attribute);
void p11_log_template(const char* prefix, const CK_ATTRIBUTE* templ, CK_ULONG count);
void p11_log_hex(const unsigned char* data, CK_ULONG length);
// The name of a Cryptoki result, or "0x%0X" for the codes without one.
std::string p11_rv_name(CK_RV rv);

// True when a message with this format (or prefix) is written at the level in force.
bool p11_log_passes(const char* format);

}  // namespace jurn_p11

#endif
