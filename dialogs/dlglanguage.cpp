/*
 * Keeps the language of the current dialog behind a mutex: ForgetLanguage only clears a flag, and
 * the next CurrentLanguage reads the setting again. The raw setting taken at library load is a
 * separate constant that neither function changes.
 */
#include "dialogs/dlglanguage.h"

#include <mutex>

#include "dialogs/dlgsettings.h"

namespace Velna::Dlg {
namespace {

std::mutex g_languageMutex;
bool g_languageKnown = false;
DlgLanguage g_language = LANG_EN;

// Also runs during static initialisation, where an escaping exception would end the process.
std::wstring ReadLanguageSettingNoThrow() {
    try {
        return ReadLanguageSetting();
    } catch (...) {
        return std::wstring();
    }
}

// Read while the library is loaded; only the wrong-PIN window's title looks at it.
const std::wstring g_languageSettingAtLoad = ReadLanguageSettingNoThrow();

}  // namespace

// The comparison is exact, so "FR" or "fr_FR" gives English.
DlgLanguage LanguageFromSetting(const std::wstring& setting) {
    if (setting == L"fr")
        return LANG_FR;
    if (setting == L"pt")
        return LANG_PT;
    return LANG_EN;
}

void ForgetLanguage() {
    std::lock_guard<std::mutex> lock(g_languageMutex);
    g_languageKnown = false;
}

DlgLanguage CurrentLanguage() {
    std::lock_guard<std::mutex> lock(g_languageMutex);
    if (!g_languageKnown) {
        g_language = LanguageFromSetting(ReadLanguageSettingNoThrow());
        g_languageKnown = true;
    }
    return g_language;
}

const std::wstring& LanguageSettingAtLoad() { return g_languageSettingAtLoad; }

}  // namespace Velna::Dlg
