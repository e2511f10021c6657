// The interface's two scripts, called as the documents call them: the file-name helpers and the
// certificate status texts of the functions script, and values of the constants script that
// other values are made of.
#include "GuiHarness.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>

using namespace guitest;

namespace {

// Evaluates a JavaScript expression in a small document that imports both scripts.
QVariant Evaluate(GuiProgram& program, const QString& expression) {
    QQmlComponent component(&program.program().engine());
    component.setData(("import QtQuick 2.6\n"
                       "import \"qrc:/scripts/Constants.js\" as Constants\n"
                       "import \"qrc:/scripts/Functions.js\" as Functions\n"
                       "QtObject { property var result: " +
                       expression + " }")
                          .toUtf8(),
                      QUrl(QStringLiteral("qrc:/probe.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object) {
        ADD_FAILURE() << component.errorString().toStdString();
        return {};
    }
    return object->property("result");
}

struct ScriptCase {
    const char* expression;
    const char* expected;
};

const ScriptCase kCases[] = {
    // The name's last dot goes; the suffix follows; the folder stays.
    {"Functions.replaceFileSuffix('/home/ana/report.pdf', '_signed.pdf')", "/home/ana/report_signed.pdf"},
    {"Functions.replaceFileSuffix('/home/ana/b.c.pdf', '_signed.pdf')", "/home/ana/b.c_signed.pdf"},
    {"Functions.replaceFileSuffix('/home/ana/report', '_signed.pdf')", "/home/ana/report_signed.pdf"},
    {"Functions.replaceFileSuffix('/home/ana/.profile', '.xades')", "/home/ana/.profile.xades"},
    {"Functions.replaceFileSuffix('/home/ana.d/report', '.asics')", "/home/ana.d/report.asics"},
    // On this system the scheme and its two slashes go.
    {"Functions.stripFilePrefix('file:///home/ana/a%20b.pdf')", "/home/ana/a%20b.pdf"},
    {"Functions.stripFilePrefix('qrc:///images/vob.png')", "/images/vob.png"},
    {"Functions.stripFilePrefix('/home/ana/a.pdf')", "/home/ana/a.pdf"},
    // Status numbers outside 0 to 7 read as unknown.
    {"Functions.getCertStatus(Constants.QUARN_CERTIF_STATUS_VALID)", "Valid"},
    {"Functions.getCertStatus(1)", "Revoked"},
    {"Functions.getCertStatus(3)", "Network error"},
    {"Functions.getCertStatus(7)", "Expired"},
    {"Functions.getCertStatus(0)", "Unknown"},
    {"Functions.getCertStatus(8)", "Unknown"},
    {"Functions.getCertStatus(-1)", "Unknown"},
    // Values made of others.
    {"Constants.HEIGHT_TEXT_BOX", "43"},
    {"Constants.WIDTH_PHOTO_IMAGE", "112"},
    {"Constants.COLOR_TITLEBAR_ACTIVATE", "#A9202C"},
    {"Constants.COLOR_BACKGROUND_SUB_MENU", "#F8A51D"},
    {"Object.isFrozen(Constants.MenuState) && Constants.MenuState.EXPAND", "STATE_EXPAND"},
    {"Constants.MenuState.SUB_MENU", "STATE_SUBMENU"},
};

}  // namespace

TEST(ShellScripts, FunctionsAndConstantsGiveWhatTheDocumentsExpect) {
    GuiProgram program;
    for (const ScriptCase& c : kCases)
        EXPECT_EQ(Evaluate(program, QString::fromLatin1(c.expression)).toString(), QString::fromUtf8(c.expected))
            << c.expression;
}

// The documents reach GAPI's card work only through the calls that start it as a task and answer
// with a signal: no worker that would return a meaningless value on the GUI thread, no step of the
// program's end.
TEST(ShellScripts, TheDocumentsSeeOnlyTheCallsMeantForThem) {
    GuiProgram program;
    struct Member {
        const char* name;
        const char* type;
    };
    const Member members[] = {
        {"unlockPIN", "function"},
        {"getTriesLeftSignPin", "function"},
        {"verifyAuthPin", "function"},
        {"getReadersWithCard", "function"},
        {"cardWorkEnded", "undefined"},
        {"doGetTriesLeftSignPin", "undefined"},
        {"doGetTriesLeftAuthPuk", "undefined"},
        {"doVerifyAuthPin", "undefined"},
        {"doChangeSignPin", "undefined"},
        {"runAsTaskFromGui", "undefined"},
    };
    for (const Member& m : members)
        EXPECT_EQ(Evaluate(program, QStringLiteral("typeof gapi.%1").arg(QLatin1String(m.name))).toString(),
                  QLatin1String(m.type))
            << m.name;
}
