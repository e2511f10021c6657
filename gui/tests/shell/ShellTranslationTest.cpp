// The interface language: a change of language rewords the shell at once; a translation file
// that is missing beside the program falls back to the Portuguese one (with the bilingual notice),
// and with no file at all the program's own copy of the chosen language still shows words, never
// keys. The missing-file cases run this test program again from a folder that holds only the
// files the case wants (the program looks for them beside itself).
#include "GuiHarness.h"

#include "app/AppController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace guitest;

namespace {

const char kChildCase[] = "FASKO_TRANSLATION_CASE";

struct FallbackCase {
    const char* name;
    QStringList filesBeside;  // velna_*.qm files copied beside the program
    const char* language;
    const char* cardMenu;  // what the first main entry reads
    bool languageNotice;   // the bilingual "Erro / Error" notice shows
};

const FallbackCase kFallbacks[] = {
    {"ChosenPresent", {"velna_fr.qm", "velna_pt.qm"}, "fr", "CARTE", false},
    {"ChosenMissing", {"velna_en.qm", "velna_pt.qm"}, "fr", "CARTÃO", true},
    {"NoneBeside", {}, "fr", "CARTE", true},
    {"OnlyChosen", {"velna_en.qm"}, "en", "CARD", false},
};

const FallbackCase* ChildCase() {
    const QByteArray name = qgetenv(kChildCase);
    for (const FallbackCase& c : kFallbacks) {
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

class TranslationFallback : public ::testing::TestWithParam<FallbackCase> {};

}  // namespace

TEST(ShellTranslation, ChangingTheLanguageRewordsTheShell) {
    GuiProgram program({}, StartSettings{"en"});
    program.click("mainMenuItem0");
    ASSERT_TRUE(program.waitSettled());
    ASSERT_EQ(program.text("subMenuText1"), "Other data");
    program.program().controller().setGuiLanguageString(QStringLiteral("pt"));
    ASSERT_TRUE(program.waitFor([&] { return program.text("subMenuText1") == "Outros dados"; }));
    EXPECT_EQ(program.text("mainMenuText1"), "SERVIÇOS ONLINE");
    EXPECT_EQ(program.text("versionLabel"), "Versão 1.9.8");
    EXPECT_EQ(program.faultyTexts(), QStringList());
}

// Runs in the copy of this program that the parent case made; does nothing in a normal run.
TEST(ShellTranslationChild, ShowsTheWordingOfItsCase) {
    const FallbackCase* c = ChildCase();
    if (!c)
        GTEST_SKIP() << "runs only inside TranslationFallback";
    GuiProgram program({}, StartSettings{QString::fromLatin1(c->language)});
    EXPECT_EQ(program.text("mainMenuText0"), QString::fromUtf8(c->cardMenu));
    QObject* popup = program.findAny("generalPopUp");
    if (c->languageNotice) {
        ASSERT_TRUE(program.waitFor([&] { return popup->property("opened").toBool(); }));
        EXPECT_EQ(program.text("generalPopUpTitle"), "Erro / Error");
    } else {
        EXPECT_FALSE(popup->property("visible").toBool());
    }
    EXPECT_EQ(program.faultyTexts(), QStringList());
    program.screenshot(QString::fromLatin1(c->name));
}

TEST_P(TranslationFallback, FollowsTheFilesBesideTheProgram) {
    const FallbackCase& c = GetParam();
    if (ChildCase())
        GTEST_SKIP() << "the child runs only its own case";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString here = QCoreApplication::applicationDirPath();
    const QString program = folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    // The libraries are found beside the program ($ORIGIN).
    for (const QFileInfo& library : QDir(here).entryInfoList({"*.so", "*.so.*"}, QDir::Files))
        ASSERT_TRUE(QFile::link(library.absoluteFilePath(), folder.filePath(library.fileName())));
    for (const QString& file : c.filesBeside)
        ASSERT_TRUE(QFile::copy(here + "/" + file, folder.filePath(file))) << file.toStdString();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildCase, c.name);
    environment.remove("DISPLAY");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, {"--gtest_filter=ShellTranslationChild.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shell, TranslationFallback, ::testing::ValuesIn(kFallbacks),
                         [](const ::testing::TestParamInfo<FallbackCase>& info) {
                             return std::string(info.param.name);
                         });
