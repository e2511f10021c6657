/*
 * Turns a notes file's bytes into text, capping the length before cutting trailing spaces;
 * VerifyFile fails only when there is no card.
 */
#include "applayer/card/NotesFile.h"

#include <algorithm>

namespace Velna {

namespace {

const unsigned long NOTES_MAX_LENGTH = 1000;

}  // namespace

APL_EidFile_PersoData::APL_EidFile_PersoData(APL_EIDCard* card, const char* csPath) : APL_EidFile(card, csPath) {}

APL_EidFile_PersoData::~APL_EidFile_PersoData() = default;

void APL_EidFile_PersoData::remap() {
    CMutexGuard guard(&m_fileMutex);
    m_mapped = false;
}

tCardFileStatus APL_EidFile_PersoData::VerifyFile() {
    return m_card == nullptr ? CARDFILESTATUS_NO_CARD : CARDFILESTATUS_OK;
}

bool APL_EidFile_PersoData::parseFields() {
    if (m_mapped)
        return true;
    const char* bytes = reinterpret_cast<const char*>(m_data.GetBytes());
    std::string notes(bytes == nullptr ? "" : std::string(bytes, std::min(m_data.Size(), NOTES_MAX_LENGTH)));
    // For empty or all-space text find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // everything is erased; for "ab" and two spaces it gives 1, and 2 characters stay.
    notes.erase(notes.find_last_not_of(' ') + 1);
    m_notes = notes;
    m_mapped = true;
    return true;
}

void APL_EidFile_PersoData::clearFields() {
    m_notes.clear();
    m_mapped = false;
}

}  // namespace Velna
