// Which language the dialogs speak, from the language setting.
#include <gtest/gtest.h>

#include "dialogs/dlglanguage.h"
#include "testsettings.h"

using namespace Velna::Dlg;

TEST(DialogLanguage, OnlyExactCodesSelectALanguage) {
    const struct {
        const wchar_t* setting;
        DlgLanguage expected;
    } cases[] = {
        {L"fr", LANG_FR}, {L"pt", LANG_PT},  {L"en", LANG_EN}, {L"FR", LANG_EN}, {L"fr-FR", LANG_EN},
        {L"PT", LANG_EN}, {L"pt ", LANG_EN}, {L"", LANG_EN},   {L"nl", LANG_EN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, LanguageFromSetting(c.setting)) << std::wstring(c.setting).size();
}

TEST(DialogLanguage, SettingIsReadAgainAfterEachDialogCall) {
    SetLanguageSetting(L"fr");
    ForgetLanguage();
    EXPECT_EQ(LANG_FR, CurrentLanguage());

    // Until the next call forgets it, the language read stays.
    SetLanguageSetting(L"en");
    EXPECT_EQ(LANG_FR, CurrentLanguage());
    ForgetLanguage();
    EXPECT_EQ(LANG_EN, CurrentLanguage());

    // Unset: the setting's default, Portuguese.
    ClearLanguageSetting();
    ForgetLanguage();
    EXPECT_EQ(LANG_PT, CurrentLanguage());
}
