# cmake -DINPUT=<der file> -DOUTPUT=<cpp file> -P EmbedDer.cmake
# Writes the built-in root certificate list (BuiltinRoot.h) with the bytes of one DER file.
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "built-in root certificate: ${INPUT} does not exist")
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
if(digits EQUAL 0)
  message(FATAL_ERROR "built-in root certificate: ${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Made at build time from ${INPUT}.
#include \"applayer/certificates/BuiltinRoot.h\"

namespace Velna {

namespace {
const unsigned char kRootCertificate[] = {
    ${bytes}
};
}  // namespace

const tBuiltinCertificate builtinRootCertificates[] = {
    {kRootCertificate, sizeof kRootCertificate},
    {nullptr, 0},
};

}  // namespace Velna
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
