/*
 * Turns three single bytes of the token information file into the hexadecimal texts that the
 * getters hand out. parseFields fills them once and sets m_mapped; clearFields empties them and
 * resets the flag, so the next parse reads the bytes again.
 */
#include "applayer/card/TokenInfoFile.h"

#include <cstdio>

namespace Velna {

namespace {

std::string hexByte(unsigned char value) {
    // Room for two digits and the terminating null: 0x0A gives "0A".
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace

APL_EidFile_TokenInfo::APL_EidFile_TokenInfo(APL_EIDCard* card) : APL_EidFile(card, TOKEN_INFO_FILE_PATH) {}

APL_EidFile_TokenInfo::~APL_EidFile_TokenInfo() = default;

bool APL_EidFile_TokenInfo::parseFields() {
    if (m_mapped)
        return true;
    // The last byte first: a short file changes nothing.
    const std::string electricalInterface = hexByte(m_data.GetByte(39));
    m_graphicalPersonalisation = hexByte(m_data.GetByte(37));
    m_electricalPersonalisation = hexByte(m_data.GetByte(38));
    m_electricalPersonalisationInterface = electricalInterface;
    m_mapped = true;
    return true;
}

// Pointers returned earlier by the getters point into these strings and are no longer valid
// afterwards.
void APL_EidFile_TokenInfo::clearFields() {
    m_graphicalPersonalisation.clear();
    m_electricalPersonalisation.clear();
    m_electricalPersonalisationInterface.clear();
    m_mapped = false;
}

}  // namespace Velna
