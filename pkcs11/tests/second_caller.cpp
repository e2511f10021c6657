// Another program on the card, for the tests of two processes on one card: it starts the module,
// opens a session on the slot given, logs in with the PIN given, logs out, closes the session and
// finalizes. Exit status 0 when every call answered CKR_OK; otherwise the failing call is printed.
//
//   jurn-pkcs11-second-caller SLOT PIN
#include "pkcs11/Cryptoki.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Ok(const char* call, CK_RV rv) {
    if (rv != CKR_OK)
        std::fprintf(stderr, "%s: 0x%lx\n", call, static_cast<unsigned long>(rv));
    return rv == CKR_OK;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SLOT PIN\n", argv[0]);
        return 2;
    }
    const CK_SLOT_ID slot = std::strtoul(argv[1], nullptr, 10);
    std::string pin(argv[2]);
    CK_FUNCTION_LIST_PTR f = nullptr;
    CK_C_INITIALIZE_ARGS args = {nullptr, nullptr, nullptr, nullptr, CKF_OS_LOCKING_OK, nullptr};
    CK_SESSION_HANDLE session = 0;
    bool ok = Ok("C_GetFunctionList", C_GetFunctionList(&f)) && Ok("C_Initialize", f->C_Initialize(&args)) &&
              Ok("C_OpenSession", f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &session)) &&
              Ok("C_Login", f->C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(&pin[0]), pin.size())) &&
              Ok("C_Logout", f->C_Logout(session)) && Ok("C_CloseSession", f->C_CloseSession(session)) &&
              Ok("C_Finalize", f->C_Finalize(nullptr));
    return ok ? 0 : 1;
}
