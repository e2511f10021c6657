/*
 * Reduces the trace file to one flag and a matching constant text. parseFields sets both from a
 * single byte and marks them mapped; clearFields returns them to inactive and empty.
 */
#include "applayer/card/TraceFile.h"

namespace Velna {

namespace {

const unsigned long ACTIVATION_BYTE = 5;
const unsigned char ACTIVE = 0x01;
const char TEXT_ACTIVE[] = "O documento de identificação encontra-se ativo";
const char TEXT_INACTIVE[] = "O documento de identificação encontra-se inativo";

}  // namespace

APL_EidFile_Trace::APL_EidFile_Trace(APL_EIDCard* card) : APL_EidFile(card, TRACE_FILE_PATH) {}

APL_EidFile_Trace::~APL_EidFile_Trace() = default;

tCardFileStatus APL_EidFile_Trace::VerifyFile() {
    return m_card == nullptr ? CARDFILESTATUS_NO_CARD : CARDFILESTATUS_OK;
}

bool APL_EidFile_Trace::parseFields() {
    if (m_mapped)
        return true;
    // Only the exact value 0x01 counts as active; 0x00, 0x02 or 0xFF all read as inactive. The
    // byte is fetched before any field changes, so a file that is too short leaves them as they
    // were.
    m_active = m_data.GetByte(ACTIVATION_BYTE) == ACTIVE;
    m_validation = m_active ? TEXT_ACTIVE : TEXT_INACTIVE;
    m_mapped = true;
    return true;
}

void APL_EidFile_Trace::clearFields() {
    m_validation = "";
    m_active = false;
    m_mapped = false;
}

}  // namespace Velna
