// A settings file that does not parse, as a person makes one by appending a section the file
// already has (a block copied from a guide under the program's own file), or that cannot be read (a
// folder in its place): the program starts with the other settings, says at once in its window
// which file it cannot use and why (at which line), and never writes over it; a setting changed on
// the settings page meanwhile is not saved, and the notice says so and why.
#include "SettingsPagesBench.h"

#include "SettingsFiles.h"

#include <QDir>

#include <algorithm>
#include <filesystem>

using namespace guitest;
using namespace settingstest;

namespace {

struct DamagedWording {
    const char* language;
    const char* title;
    const char* atLine;  // the line's place in the notice, its number for %1
    const char* fault;
    const char* notSavedTitle;
    const char* notSaved;
    const char* unreadableTitle;
    const char* folder;  // the cause when a folder stands in the file's place
};

void PrintTo(const DamagedWording& w, std::ostream* out) { *out << w.language; }

class DamagedSettingsFile : public SettingsPageTest, public ::testing::WithParamInterface<DamagedWording> {
protected:
    // The notice names the file, the line and the fault, in the window's language.
    void ExpectTheDamageNamed(const QString& body, size_t line) {
        const DamagedWording& w = GetParam();
        EXPECT_TRUE(body.contains(QString::fromStdString(UserStorePath()))) << body.toStdString();
        EXPECT_TRUE(body.contains(QString::fromUtf8(w.atLine).arg(line))) << body.toStdString();
        EXPECT_TRUE(body.contains(QString::fromUtf8(w.fault))) << body.toStdString();
    }
};

TEST_P(DamagedSettingsFile, IsNamedAtTheStartAndNeverWrittenOver) {
    const DamagedWording& w = GetParam();
    const std::string language = w.language;
    // The machine's file gives the language and keeps the start-up help closed.
    WriteMachineStore("[Software\\JURN\\general]\nlanguage=sz:" + language +
                      "\n[Software\\JURN\\configuretool]\nnot_show_startup_help=dword:1\n");
    StartIn(QString::fromStdString(language));  // the program's own file, with its general section
    const std::string written = ::guitest::UserStoreText();
    ASSERT_NE(written.find("[Software\\JURN\\general]\n"), std::string::npos) << written;
    // The block appended as a guide shows it (indented), after a blank line.
    const std::string damaged = written + "\n    [Software\\JURN\\general]\n    language=sz:en\n";
    const size_t line = static_cast<size_t>(std::count(written.begin(), written.end(), '\n')) + 2;
    WriteText(UserStorePath(), damaged);

    StartIn(QString::fromStdString(language));
    ASSERT_TRUE(WaitPopup()) << "the damage is told at the start";
    EXPECT_EQ(PopupTitle().toStdString(), w.title);
    ExpectTheDamageNamed(PopupBody(), line);
    EXPECT_EQ(Program().popupTextOutside().toStdString(), "");
    CheckAndShoot("settings-damaged-at-start");
    ClosePopup();
    EXPECT_EQ(::guitest::UserStoreText(), damaged);

    // A change on the settings page holds for this run; it is not saved, and the notice says why.
    OpenBottom(0, 1, "PageDefinitionsApp");
    // The card report that the settings menu's first page closed fades out; nothing else comes, as
    // the settings pages change nothing as they open.
    ASSERT_TRUE(Program().waitFor([&] { return !PopupShown(); })) << PopupTitle().toStdString();
    const bool animations = Program().property("checkboxShowAnime", "checked").toBool();
    ClickShown("checkboxShowAnime");
    ASSERT_TRUE(WaitPopup()) << "the change that was not saved is told";
    EXPECT_EQ(PopupTitle().toStdString(), w.notSavedTitle);
    EXPECT_TRUE(PopupBody().startsWith(QString::fromUtf8(w.notSaved))) << PopupBody().toStdString();
    ExpectTheDamageNamed(PopupBody(), line);
    EXPECT_EQ(Program().popupTextOutside().toStdString(), "");
    CheckAndShoot("settings-damaged-not-saved");
    ClosePopup();
    EXPECT_NE(Program().property("checkboxShowAnime", "checked").toBool(), animations);
    EXPECT_EQ(::guitest::UserStoreText(), damaged) << "a damaged file is never written over";
}

TEST_P(DamagedSettingsFile, AFolderInItsPlaceIsNamedWithTheCauseAndKept) {
    const DamagedWording& w = GetParam();
    const std::string language = w.language;
    WriteMachineStore("[Software\\JURN\\general]\nlanguage=sz:" + language +
                      "\n[Software\\JURN\\configuretool]\nnot_show_startup_help=dword:1\n");
    // What a person's tool left there: a folder, with a file in it.
    std::filesystem::remove_all(UserStorePath());
    WriteText(UserStorePath() + "/registry", "[Software\\JURN\\general]\nlanguage=sz:en\n");
    const auto folderKept = [] {
        EXPECT_EQ(QDir(QString::fromStdString(UserStorePath())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{"registry"});
        EXPECT_EQ(ReadText(UserStorePath() + "/registry"), "[Software\\JURN\\general]\nlanguage=sz:en\n");
    };
    const auto expectNamed = [&](const QString& body) {
        EXPECT_TRUE(body.contains(QString::fromStdString(UserStorePath()) + QString::fromUtf8(w.folder)))
            << body.toStdString();
    };

    StartIn(QString::fromStdString(language));
    ASSERT_TRUE(WaitPopup()) << "the file that cannot be read is told at the start";
    EXPECT_EQ(PopupTitle().toStdString(), w.unreadableTitle);
    expectNamed(PopupBody());
    EXPECT_EQ(Program().popupTextOutside().toStdString(), "");
    CheckAndShoot("settings-unreadable-at-start");
    ClosePopup();

    OpenBottom(0, 1, "PageDefinitionsApp");
    ASSERT_TRUE(Program().waitFor([&] { return !PopupShown(); })) << PopupTitle().toStdString();
    ClickShown("checkboxShowAnime");
    ASSERT_TRUE(WaitPopup()) << "the change that was not saved is told";
    EXPECT_EQ(PopupTitle().toStdString(), w.notSavedTitle);
    EXPECT_TRUE(PopupBody().startsWith(QString::fromUtf8(w.notSaved))) << PopupBody().toStdString();
    expectNamed(PopupBody());
    EXPECT_EQ(Program().popupTextOutside().toStdString(), "");
    CheckAndShoot("settings-unreadable-not-saved");
    ClosePopup();
    folderKept();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, DamagedSettingsFile,
    ::testing::Values(
        DamagedWording{"en", "Settings file damaged", "at line %1,", "the section appears a second time",
                       "Setting not saved", "The change could not be saved: it holds only until the program ends.",
                       "Settings file unreadable", " cannot be read: it is a folder, not a file."},
        DamagedWording{"pt", "Ficheiro de definições danificado", "na linha %1,", "a secção aparece uma segunda vez",
                       "Definição não guardada",
                       "A alteração não pôde ser guardada: vale apenas até o programa terminar.",
                       "Ficheiro de definições ilegível", " não pode ser lido: é uma pasta, não um ficheiro."},
        DamagedWording{"fr", "Fichier de paramètres endommagé", "à la ligne %1,",
                       "la section apparaît une seconde fois", "Paramètre non enregistré",
                       "Le changement n'a pas pu être enregistré : il ne vaut que jusqu'à la fin du "
                       "programme.",
                       "Fichier de paramètres illisible", " ne peut pas être lu : c'est un dossier, pas un fichier."}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
