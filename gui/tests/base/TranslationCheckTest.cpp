// The build's translation check (gui/translations/check_translations.py) on copies of the shipped
// language files: a key that the program builds at run time or only names for a later lookup,
// left without its wording, fails the check as any other key does; an entry that nothing uses
// fails it too, and so does a text that agrees with a number without a form for each number (or
// one worded by number that the program looks up without one).
#include "Programs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

QString ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

void WriteAll(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text.toUtf8());
}

// The language file without the message of the key in the context.
QString WithoutMessage(const QString& ts, const QString& context, const QString& key) {
    const QRegularExpression contextBlock(
        "<context>\\s*<name>" + QRegularExpression::escape(context) + "</name>.*?</context>",
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch found = contextBlock.match(ts);
    EXPECT_TRUE(found.hasMatch()) << context.toStdString();
    QString block = found.captured(0);
    const QRegularExpression message(
        "\\s*<message>\\s*<source>" + QRegularExpression::escape(key) + "</source>.*?</message>",
        QRegularExpression::DotMatchesEverythingOption);
    EXPECT_TRUE(message.match(block).hasMatch()) << key.toStdString();
    block.remove(message);
    QString result = ts;
    return result.replace(found.capturedStart(0), found.capturedLength(0), block);
}

}  // namespace

TEST(TranslationCheck, KeysNamedOnlyAtRunTimeAndUnusedEntriesFailTheCheck) {
    struct Missing {
        const char* language;
        const char* context;
        const char* key;
    };
    // One key of each kind that the program puts together or looks up later: an activation page's
    // side, the certificate activation's failure texts, the home page's topics, GAPI's own texts.
    const Missing missing[] = {
        {"fr", "PageSignatureActivation", "STR_SIGNATURE_BLOCKED"},
        {"fr", "PageAuthenticationActivation", "STR_NEW_AUTHENTICATION_CONFIRM_PIN"},
        {"pt", "PageSignatureActivation", "STR_CERT_ACTIVATION_PLUGIN_ERROR"},
        {"en", "PageHelpDocOnline", "STR_HELP_DOC_TOPIC_4"},
        {"pt", "GAPI", "STR_PERSONAL_NOTES_ERROR"},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString shipped = QStringLiteral(GUI_ROOT "/translations/");
    std::vector<std::string> arguments = {"python3",       GUI_ROOT "/translations/check_translations.py",
                                          LUPDATE,         folder.filePath("stamp").toStdString(),
                                          GUI_ROOT "/qml", GUI_ROOT "/src"};
    for (const char* language : {"en", "pt", "fr"}) {
        QString ts = ReadAll(shipped + "velna_" + language + ".ts");
        for (const Missing& m : missing) {
            if (QString::fromLatin1(m.language) == language)
                ts = WithoutMessage(ts, m.context, m.key);
        }
        // The tries' word with its plural left empty; the remaining count's words as one text; a
        // text looked up without a number worded by number.
        if (QString::fromLatin1(language) == "pt")
            ts.replace("<numerusform>tentativas</numerusform>", "<numerusform></numerusform>");
        if (QString::fromLatin1(language) == "fr") {
            const QRegularExpression remain(
                "<message numerus=\"yes\">(\\s*<source>STR_POPUP_CARD_REMAIN</source>"
                "\\s*)<translation>.*?</translation>",
                QRegularExpression::DotMatchesEverythingOption);
            EXPECT_TRUE(remain.match(ts).hasMatch());
            ts.replace(remain, "<message>\\1<translation>Il reste</translation>");
        }
        if (QString::fromLatin1(language) == "en") {
            const QString single =
                "<source>STR_POPUP_CARD_READ</source>\n        <translation>Card reading</translation>";
            EXPECT_TRUE(ts.contains(single));
            ts.replace(single,
                       "<source>STR_POPUP_CARD_READ</source>\n        <translation><numerusform>Card reading"
                       "</numerusform><numerusform>Cards reading</numerusform></translation>");
            ts.replace("</TS>",
                       "<context>\n    <name>PageHome</name>\n    <message>\n        <source>STR_NO_LONGER_SHOWN"
                       "</source>\n        <translation>Gone</translation>\n    </message>\n</context>\n</TS>");
        }
        const QString copy = folder.filePath(QStringLiteral("velna_%1.ts").arg(language));
        WriteAll(copy, ts);
        arguments.push_back(copy.toStdString());
    }

    std::string output;
    EXPECT_EQ(JurnTest::RunProgram(arguments, &output), 1) << output;
    for (const Missing& m : missing) {
        EXPECT_NE(output.find(std::string("velna_") + m.language + ".ts: no wording for " + m.key + " (context \"" +
                              m.context + "\")"),
                  std::string::npos)
            << m.key << "\n"
            << output;
    }
    EXPECT_NE(output.find("velna_en.ts: STR_NO_LONGER_SHOWN (context \"PageHome\") is used nowhere"), std::string::npos)
        << output;
    const char* const byNumber[] = {
        "velna_pt.ts: no wording for STR_POPUP_CARD_TRIES (context \"Popup Card\")",
        "velna_fr.ts: STR_POPUP_CARD_REMAIN (context \"Popup Card\") needs a form for each number",
        "velna_en.ts: STR_POPUP_CARD_READ (context \"Popup Card\") needs a single text, not forms by number",
    };
    for (const char* line : byNumber)
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    // Nothing else is reported: every other key of the copies has its wording.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'),
              static_cast<long>(std::size(missing) + std::size(byNumber)) + 1)
        << output;
    EXPECT_FALSE(QFile::exists(folder.filePath("stamp")));
}
