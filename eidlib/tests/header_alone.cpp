// The public headers on their own, in the oldest C++ a caller may use: they must compile without a
// warning under -Wall -Wextra -pedantic, with nothing but their own folder on the include path.
#include "eidlib.h"
#include "eidErrors.h"

int jurn_header_alone() { return Velna::QUARN_ExParamRange().GetError() == VELNA_ERR_PARAM_RANGE ? 0 : 1; }

// The security object's test on a code held in any integer type, without a warning.
int jurn_header_alone_sod(long long wide, unsigned narrow, int code) {
    return VELNA_IS_SOD_ERROR(wide) + VELNA_IS_SOD_ERROR(narrow) + VELNA_IS_SOD_ERROR(code);
}
