// The application settings page: every switch stored at once and shown again, the language
// changed at once, the debug mode's pop-ups, the reader chosen, and the proxy's fields with their
// input checks; the proxy password never shown nor logged.
#include "SettingsPagesBench.h"

#include "app/AppController.h"
#include "eidlib.h"
#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>

using namespace guitest;
using namespace settingstest;

namespace guitest {
// The administrator's machine file beneath the user's (SettingsFiles.h, whose other helpers have
// namesakes in settingstest).
void WriteMachineStore(const std::string& text);
}  // namespace guitest

namespace {

const QString kAppPage = QStringLiteral("PageDefinitionsApp");
const QString kRestart = QStringLiteral("The change takes effect when the program is started again.");

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class AppPage : public SettingsPageTest {
protected:
    GuiProgram& OpenPage(const QString& language = QStringLiteral("en"), bool animations = false) {
        GuiProgram& program = StartIn(language, animations);
        OpenBottom(0, 1, kAppPage);
        return program;
    }

    bool Checked(const QString& objectName) { return Program().property(objectName, "checked").toBool(); }

    // Replaces the field's text by typing, as a person does, and ends the entry with Return.
    void Type(const QString& field, const QString& text) {
        ClickShown(field);
        Program().key(Qt::Key_A, Qt::ControlModifier);
        Program().key(Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(Program().window(), c.toLatin1());
        Program().key(Qt::Key_Return);
    }
};

struct Switch {
    const char* name;
    const char* control;
    const char* storeKey;
    std::function<bool(const GUISettings&)> stored;
    const char* popupTitle;  // "" when the change needs no restart
};

const Switch kSwitches[] = {
    {"PinPad", "checkboxEnablePinpad", "use_pinpad", [](const GUISettings& s) { return s.getPinpadEnabled(); },
     "PIN pad"},
    {"StartWithSession", "checkboxAutoStart", "start_with_windows",
     [](const GUISettings& s) { return s.getStartAuto(); }, ""},
    {"Animations", "checkboxShowAnime", "show_animations", [](const GUISettings& s) { return s.getShowAnimations(); },
     ""},
    {"DebugMode", "checkboxDebugMode", "log_level", [](const GUISettings& s) { return s.getDebugMode(); },
     "Debug mode"},
    {"GraphicsAcceleration", "checkboxAccelGraphics", "graphics_accelaration",
     [](const GUISettings& s) { return s.getGraphicsAccel(); }, "Graphics acceleration"},
};

void PrintTo(const Switch& s, std::ostream* out) { *out << s.name; }

std::string StoreLine(const Switch& s, bool on) {
    if (std::string(s.storeKey) == "log_level")
        return std::string("log_level=sz:") + (on ? "debug" : "");
    return std::string(s.storeKey) + "=dword:" + (on ? "1" : "0");
}

class AppSwitches : public AppPage, public ::testing::WithParamInterface<Switch> {};

}  // namespace

// Each switch, clicked, is stored at once (the settings file and a fresh settings object say so),
// says when it needs a restart, and shows its new state when the program is started again, without
// a pop-up; clicked again it is stored back.
TEST_P(AppSwitches, RoundTripThroughTheStore) {
    const Switch& s = GetParam();
    OpenPage();
    const bool before = s.stored(GUISettings());
    ASSERT_EQ(Checked(s.control), before);
    EXPECT_FALSE(PopupShown()) << "loading the values shows nothing";

    for (const bool on : {!before, before}) {
        ClickShown(s.control);
        ASSERT_TRUE(Program().waitFor([&] { return Checked(s.control) == on; }));
        if (*s.popupTitle) {
            ASSERT_TRUE(WaitPopup());
            EXPECT_EQ(PopupTitle(), s.popupTitle);
            EXPECT_EQ(PopupBody(), kRestart);
            ClosePopup();
        } else {
            EXPECT_FALSE(PopupShown());
        }
        EXPECT_EQ(s.stored(GUISettings()), on);
        EXPECT_TRUE(StoreHolds(StoreLine(s, on))) << StoreLine(s, on) << "\n" << UserStoreText();
        if (std::string(s.name) == "StartWithSession") {
            EXPECT_EQ(QFile::exists(QString::fromStdString(Env("XDG_CONFIG_HOME") + "/autostart/jurn.desktop")), on);
        }
        if (std::string(s.name) == "Animations") {
            EXPECT_EQ(Program().property("mainForm", "propertShowAnimation").toBool(), on);
        }
        if (on == before)
            break;

        // Started again (the harness writes the animations switch itself: it is given the stored one).
        StartIn(QStringLiteral("en"), GUISettings().getShowAnimations());
        OpenBottom(0, 1, kAppPage);
        EXPECT_EQ(Checked(s.control), on);
        EXPECT_FALSE(PopupShown()) << "loading the values shows nothing";
        EXPECT_EQ(s.stored(GUISettings()), on) << "loading wrote back the same value";
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, AppSwitches, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

// A language button changes the interface at once, the settings' sub-menu included, keeps the
// focus, and is stored; the program started again shows that button checked.
TEST_F(AppPage, LanguageChangesAtOnce) {
    GuiProgram& program = OpenPage();
    EXPECT_TRUE(Checked("radioButtonUK"));
    EXPECT_EQ(program.text("subMenuText1"), "Program");
    struct Step {
        const char* button;
        const char* code;
        const char* subMenu;  // the page's own entry
        const char* title;    // the language section's title
    };
    for (const Step& step :
         {Step{"radioButtonPT", "pt", "Aplicação", "Idioma"}, Step{"radioButtonFR", "fr", "Application", "Langue"},
          Step{"radioButtonUK", "en", "Program", "Language"}}) {
        ClickShown(step.button);
        ASSERT_TRUE(program.waitFor([&] { return program.text("subMenuText1") == step.subMenu; }))
            << step.code << ": " << program.text("subMenuText1").toStdString();
        EXPECT_TRUE(Checked(step.button));
        EXPECT_EQ(program.focusedName().toStdString(), step.button) << "the focus stays on the language chosen";
        int checkedCount = 0;
        for (const char* button : {"radioButtonPT", "radioButtonFR", "radioButtonUK"})
            checkedCount += Checked(button) ? 1 : 0;
        EXPECT_EQ(checkedCount, 1);
        EXPECT_EQ(program.property("subMenuList", "currentIndex").toInt(), 1) << "the page's entry stays current";
        EXPECT_EQ(GUISettings().getLanguage().toStdString(), step.code);
        EXPECT_TRUE(StoreHolds(std::string("language=sz:") + step.code));
        EXPECT_FALSE(PopupShown());
        EXPECT_EQ(program.faultyTexts(), QStringList{}) << step.code;
    }

    ClickShown("radioButtonFR");
    ASSERT_TRUE(program.waitFor([&] { return GUISettings().getLanguage() == "fr"; }));
    StartIn(QStringLiteral("fr"));
    OpenBottom(0, 1, kAppPage);
    EXPECT_TRUE(Checked("radioButtonFR"));
    EXPECT_FALSE(Checked("radioButtonUK"));
    EXPECT_EQ(Program().text("subMenuText1"), "Application");
}

// Debug mode switched off while the desktop's debug file cannot be removed: the pop-up names that
// file, and the log level is off all the same.
TEST_F(AppPage, DebugModeOffNamesTheDebugFileThatStays) {
    OpenPage();
    ClickShown("checkboxDebugMode");
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupBody(), kRestart);
    ClosePopup();
    ASSERT_TRUE(GUISettings().getDebugMode());

    // A folder where the file would be cannot be removed as a file, whoever runs the test.
    const std::filesystem::path stuck = std::filesystem::path(Env("HOME")) / "Desktop" / "quarn-debug.conf";
    std::filesystem::create_directories(stuck / "inside");
    ClickShown("checkboxDebugMode");
    ASSERT_TRUE(WaitPopup());
    EXPECT_EQ(PopupTitle(), "Debug mode");
    EXPECT_TRUE(PopupBody().contains(QString::fromStdString(stuck.string()))) << PopupBody().toStdString();
    EXPECT_TRUE(PopupBody().startsWith("Debug mode was switched off")) << PopupBody().toStdString();
    CheckAndShoot(QStringLiteral("debug-file-stays"));
    ClosePopup();
    EXPECT_FALSE(GUISettings().getDebugMode());
    EXPECT_TRUE(StoreHolds("log_level=sz:"));
    std::filesystem::remove_all(stuck);
}

// The reader list names the readers; the one chosen becomes the reader the program uses.
TEST_F(AppPage, ReaderChosenFromTheList) {
    GuiProgram& program = OpenPage();
    GAPI& gapi = program.program().gapi();
    const QVariantList readers = gapi.getRetReaderList();
    ASSERT_GE(readers.size(), 2);
    EXPECT_EQ(program.property("comboBoxReader", "count").toInt(), readers.size());
    EXPECT_EQ(program.property("comboBoxReader", "currentText").toString(), readers[0].toString());
    program.click("comboBoxReader");
    ASSERT_TRUE(program.waitFor([&] {
        QObject* combo = program.findAny("comboBoxReader");
        auto* popup = combo->property("popup").value<QObject*>();
        return popup && popup->property("opened").toBool();
    }));
    program.key(Qt::Key_Down);
    program.key(Qt::Key_Return);
    ASSERT_TRUE(program.waitFor([&] { return gapi.returnReaderSelected() == 1; })) << gapi.returnReaderSelected();
    EXPECT_EQ(program.property("comboBoxReader", "currentText").toString(), readers[1].toString());

    // A card event fetches the list again and keeps the choice.
    ASSERT_TRUE(readers[1].toString().contains("PinPad B")) << readers[1].toString().toStdString();
    Insert("chip1-vob", "PinPad B");
    ASSERT_TRUE(program.waitFor([&] { return program.property("comboBoxReader", "count").toInt() == readers.size(); }));
    EXPECT_EQ(program.property("comboBoxReader", "currentIndex").toInt(), 1);
}

namespace {

struct AddressCase {
    const char* text;
    bool saved;
};

const AddressCase kAddresses[] = {
    {"192.168.1.10", true},
    {"0.0.0.0", true},
    {"255.255.255.255", true},
    {"proxy", true},
    {"proxy.example.org", true},
    {"my-proxy.a1.example", true},
    {"::1", true},
    {"::", true},
    {"fe80::1%eth0", true},
    {"2001:db8:0:0:0:0:2:1", true},
    {"2001:db8::2:1", true},
    {"::ffff:192.0.2.128", true},
    {"1:2:3:4:5:6:7::", true},
    {"256.1.1.1", false},
    {"1.2.3", false},
    {"1.2.3.4.5", false},
    {"01.2.3.4", false},
    {"-proxy", false},
    {"proxy-", false},
    {"proxy..org", false},
    {"9proxy.org", false},
    {"prox_y", false},
    {"proxy.org:8080", false},
    {"1:2:3:4:5:6:7:8:9", false},
    {"1::2::3", false},
    {"12345::1", false},
    {"fe80::1%", false},
    {"http://proxy", false},
};

struct PortCase {
    const char* text;
    bool saved;
};

const PortCase kPorts[] = {
    {"8080", true},   {"1", true},      {"65535", true},  {"3128", true},   {"0", false},
    {"08080", false}, {"65536", false}, {"70000", false}, {"99999", false}, {"123456", false},
    {"80a", false},   {"-1", false},    {" 80", false},
};

const char kPortRefused[] = "This port is not saved: type a number from 1 to 65535, without a leading zero.";

}  // namespace

// The address field keeps what is typed, as a person types it: an address that a request can use is
// saved with its port when the entry ends; any other text stays in the field as typed, is not saved
// (the address saved before stays), and the page says why for as long as it stays.
TEST_F(AppPage, ProxyAddressInputCheck) {
    GuiProgram& program = OpenPage();
    ClickShown("checkboxProxy");
    ASSERT_TRUE(Checked("checkboxProxy"));
    Type("textFieldPort", "3128");
    for (const AddressCase& c : kAddresses) {
        Type("textFieldAdress", "previous.example");
        ASSERT_EQ(GUISettings().getProxyHost(), "previous.example");
        Type("textFieldAdress", QString::fromLatin1(c.text));
        EXPECT_EQ(program.text("textFieldAdress"), c.text) << "the field keeps what was typed";
        EXPECT_EQ(GUISettings().getProxyHost(), c.saved ? c.text : "previous.example") << c.text;
        EXPECT_EQ(program.property("textProxyAddressRefused", "visible").toBool(), !c.saved) << c.text;
        EXPECT_FALSE(program.property("textProxyPortMissing", "visible").toBool()) << c.text;
    }
}

// The port field keeps what is typed, as a person types it: a port that a request can use is saved
// with its address when the entry ends; any other text stays in the field as typed, is not saved
// (the port saved before stays), and the page says why for as long as it stays.
TEST_F(AppPage, ProxyPortInputCheck) {
    GuiProgram& program = OpenPage();
    ClickShown("checkboxProxy");
    Type("textFieldAdress", "proxy.example.org");
    for (const PortCase& c : kPorts) {
        Type("textFieldPort", "1");
        ASSERT_EQ(GUISettings().getProxyPort(), 1);
        Type("textFieldPort", QString::fromLatin1(c.text));
        EXPECT_EQ(program.text("textFieldPort"), c.text) << "the field keeps what was typed";
        EXPECT_EQ(GUISettings().getProxyPort(), c.saved ? QString::fromLatin1(c.text).toInt() : 1) << c.text;
        EXPECT_EQ(program.property("textProxyPortMissing", "visible").toBool(), !c.saved) << c.text;
        if (!c.saved) {
            EXPECT_EQ(program.text("textProxyPortMissing"), kPortRefused) << c.text;
        }
    }
    // Emptied by the user, the port stores nothing.
    Type("textFieldPort", "1");
    Type("textFieldPort", "");
    EXPECT_EQ(GUISettings().getProxyPort(), 1);
}

// "Use this proxy server" with an address and no port: nothing is saved (no request could use
// it), and the page says why for as long as the port is missing; the port typed, both are saved
// together. In each language.
struct PortMissingWording {
    const char* language;
    const char* text;
    const char* refused;         // a port typed that no request can use
    const char* addressRefused;  // likewise an address
};

void PrintTo(const PortMissingWording& w, std::ostream* out) { *out << w.language; }

class ProxyWithoutPort : public AppPage, public ::testing::WithParamInterface<PortMissingWording> {};

TEST_P(ProxyWithoutPort, IsNotSavedAndThePageSaysWhy) {
    GuiProgram& program = OpenPage(QString::fromLatin1(GetParam().language));
    const auto noticeShown = [&] { return program.property("textProxyPortMissing", "visible").toBool(); };
    ClickShown("checkboxProxy");
    EXPECT_FALSE(noticeShown());
    Type("textFieldAdress", "proxy.example.org");
    ASSERT_TRUE(noticeShown());
    EXPECT_EQ(program.text("textProxyPortMissing").toStdString(), GetParam().text);
    EXPECT_FALSE(StoreHolds("proxy_host=sz:proxy.example.org")) << UserStoreText();
    EXPECT_EQ(GUISettings().getProxyHost(), "");
    Reveal("textProxyPortMissing");
    CheckAndShoot(QStringLiteral("proxy-without-port"));
    // A port out of range stays in the field as typed, is not saved, and the page says why.
    Type("textFieldPort", "70000");
    EXPECT_EQ(program.text("textFieldPort"), "70000");
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(program.text("textProxyPortMissing").toStdString(), GetParam().refused);
    EXPECT_EQ(GUISettings().getProxyHost(), "");
    EXPECT_EQ(GUISettings().getProxyPort(), 0);
    Reveal("textProxyPortMissing");
    CheckAndShoot(QStringLiteral("proxy-port-refused"));

    Type("textFieldPort", "3128");
    EXPECT_FALSE(noticeShown());
    EXPECT_TRUE(StoreHolds("proxy_host=sz:proxy.example.org")) << UserStoreText();
    EXPECT_TRUE(StoreHolds("proxy_port=dword:3128")) << UserStoreText();

    // An address with its port typed into it stays as typed, is not saved, and the page says why.
    Type("textFieldAdress", "proxy.example.org:8080");
    EXPECT_EQ(program.text("textFieldAdress"), "proxy.example.org:8080");
    EXPECT_EQ(program.text("textProxyAddressRefused").toStdString(), GetParam().addressRefused);
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(GUISettings().getProxyHost(), "proxy.example.org");
    Reveal("textProxyAddressRefused");
    CheckAndShoot(QStringLiteral("proxy-address-refused"));

    // The port emptied: the notice again, and the proxy saved before stays whole.
    Type("textFieldAdress", "proxy.example.org");
    Type("textFieldPort", "");
    EXPECT_TRUE(noticeShown());
    Type("textFieldAdress", "other.example.org");
    EXPECT_EQ(GUISettings().getProxyHost(), "proxy.example.org");
    EXPECT_EQ(GUISettings().getProxyPort(), 3128);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ProxyWithoutPort,
    ::testing::Values(
        PortMissingWording{"en", "The proxy server is not saved without its port (1 to 65535).", kPortRefused,
                           "This address is not saved: type a host name or an IPv4 or IPv6 address, without a port."},
        PortMissingWording{
            "pt", "O servidor proxy não é guardado sem a sua porta (1 a 65535).",
            "Esta porta não é guardada: escreva um número de 1 a 65535, sem zero à esquerda.",
            "Este endereço não é guardado: escreva um nome de servidor ou um endereço IPv4 ou IPv6, sem porta."},
        PortMissingWording{
            "fr", "Le serveur proxy n'est pas enregistré sans son port (1 à 65535).",
            "Ce port n'est pas enregistré : tapez un nombre de 1 à 65535, sans zéro initial.",
            "Cette adresse n'est pas enregistrée : tapez un nom d'hôte ou une adresse IPv4 ou IPv6, sans port."}),
    [](const auto& info) { return std::string(info.param.language); });

// The manual proxy and its authentication: stored as typed, shown again at the next start, and
// cleared from the store by unchecking them. The fields are usable only while checked.
TEST_F(AppPage, ProxySettingsRoundTripAndClear) {
    GuiProgram& program = OpenPage();
    EXPECT_FALSE(Checked("checkboxProxy"));
    EXPECT_FALSE(program.property("textFieldAdress", "enabled").toBool());
    EXPECT_EQ(program.find("checkboxSystemProxy"), nullptr) << "no system proxy option here";
    ClickShown("checkboxProxy");
    ASSERT_TRUE(program.property("textFieldAdress", "enabled").toBool());
    Type("textFieldAdress", "proxy.example.org");
    Type("textFieldPort", "3128");
    ClickShown("checkboxAutProxy");
    Type("textFieldAutUser", "maria");
    Type("textFieldAutPass", "s3cret-Proxy");
    EXPECT_TRUE(StoreHolds("proxy_host=sz:proxy.example.org"));
    EXPECT_TRUE(StoreHolds("proxy_port=dword:3128"));
    EXPECT_TRUE(StoreHolds("proxy_username=sz:maria"));
    EXPECT_EQ(GUISettings().getProxyPwd(), "s3cret-Proxy");

    StartIn();
    OpenBottom(0, 1, kAppPage);
    EXPECT_TRUE(Checked("checkboxProxy"));
    EXPECT_EQ(Program().text("textFieldAdress"), "proxy.example.org");
    EXPECT_EQ(Program().text("textFieldPort"), "3128");
    EXPECT_TRUE(Checked("checkboxAutProxy"));
    EXPECT_EQ(Program().text("textFieldAutUser"), "maria");
    Reveal("textFieldAutPass");
    CheckAndShoot(QStringLiteral("proxy-filled"));

    ClickShown("checkboxAutProxy");
    EXPECT_EQ(Program().text("textFieldAutUser"), "");
    EXPECT_EQ(Program().text("textFieldAutPass"), "");
    EXPECT_FALSE(Program().property("textFieldAutPass", "enabled").toBool());
    EXPECT_EQ(GUISettings().getProxyUsername(), "");
    EXPECT_EQ(GUISettings().getProxyPwd(), "");
    ClickShown("checkboxProxy");
    EXPECT_EQ(Program().text("textFieldAdress"), "");
    EXPECT_EQ(Program().text("textFieldPort"), "");
    EXPECT_TRUE(StoreHolds("proxy_host=sz:"));
    EXPECT_TRUE(StoreHolds("proxy_port=dword:0"));
}

// A PAC file set by the administrator (the machine's settings) chooses the proxy of each request.
// The page says so, and that the proxy user name and password go only to a proxy that it names at
// the address and port of the manual proxy; those fields are filled there and shown again as
// saved, though the PAC file hides them from the requests. In each language.
struct PacRuleWording {
    const char* language;
    const char* rule;  // %1: the PAC file
};

void PrintTo(const PacRuleWording& w, std::ostream* out) { *out << w.language; }

class ProxyBehindAPacFile : public AppPage, public ::testing::WithParamInterface<PacRuleWording> {};

TEST_P(ProxyBehindAPacFile, TheCredentialsFieldsSayWhichProxyTheyAreFor) {
    const QString pacFile = QStringLiteral("http://wpad.intra.example/proxy.pac");
    ::guitest::WriteMachineStore("[Software\\JURN\\proxy]\nproxy_pacfile=sz:" + pacFile.toStdString() + "\n");
    const QString language = QString::fromLatin1(GetParam().language);
    GuiProgram& program = OpenPage(language);
    ASSERT_TRUE(program.property("textProxyPacRule", "visible").toBool());
    EXPECT_EQ(program.text("textProxyPacRule"), QString::fromUtf8(GetParam().rule).arg(pacFile));
    ClickShown("checkboxProxy");
    Type("textFieldAdress", "proxy.intra.example");
    Type("textFieldPort", "3128");
    ClickShown("checkboxAutProxy");
    Type("textFieldAutUser", "maria");
    Type("textFieldAutPass", "s3cret-Proxy");
    EXPECT_TRUE(StoreHolds("proxy_host=sz:proxy.intra.example")) << UserStoreText();
    EXPECT_TRUE(StoreHolds("proxy_port=dword:3128")) << UserStoreText();
    EXPECT_TRUE(StoreHolds("proxy_username=sz:maria")) << UserStoreText();

    StartIn(language);
    OpenBottom(0, 1, kAppPage);
    EXPECT_TRUE(Checked("checkboxProxy"));
    EXPECT_EQ(Program().text("textFieldAdress"), "proxy.intra.example");
    EXPECT_EQ(Program().text("textFieldPort"), "3128");
    EXPECT_TRUE(Checked("checkboxAutProxy"));
    EXPECT_EQ(Program().text("textFieldAutUser"), "maria");
    EXPECT_EQ(Program().text("textProxyPacRule"), QString::fromUtf8(GetParam().rule).arg(pacFile));
    Reveal("textProxyPacRule");
    CheckAndShoot(QStringLiteral("proxy-behind-pac-file"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ProxyBehindAPacFile,
    ::testing::Values(
        PacRuleWording{"en",
                       "A proxy auto-configuration (PAC) file chooses the proxy of each request: %1. The user name "
                       "and password are sent only to a proxy that it names at the address and port of the manual "
                       "proxy above, never to another proxy."},
        PacRuleWording{"pt",
                       "Um ficheiro de configuração automática de proxy (PAC) escolhe o proxy de cada pedido: %1. O "
                       "nome de utilizador e a palavra-passe só são enviados a um proxy que ele indique no endereço "
                       "e na porta do proxy manual acima, nunca a outro proxy."},
        PacRuleWording{"fr",
                       "Un fichier de configuration automatique de proxy (PAC) choisit le proxy de chaque requête : "
                       "%1. Le nom d'utilisateur et le mot de passe ne sont envoyés qu'à un proxy qu'il désigne à "
                       "l'adresse et au port du proxy manuel ci-dessus, jamais à un autre proxy."}),
    [](const auto& info) { return std::string(info.param.language); });

namespace {

std::mutex s_messagesLock;
QStringList s_messages;
QtMessageHandler s_previousHandler = nullptr;

void KeepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        std::lock_guard<std::mutex> lock(s_messagesLock);
        s_messages << message;
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

}  // namespace

// The proxy password shows as dots, is read back as dots at the next start, and reaches neither
// the console nor the middleware's log files, even in debug mode.
TEST_F(AppPage, ProxyPasswordNeitherShownNorLogged) {
    const QString secret = QStringLiteral("Pa55-w0rd-XYZ");
    GuiProgram& program = OpenPage();
    ClickShown("checkboxDebugMode");
    ASSERT_TRUE(WaitPopup());
    ClosePopup();
    s_previousHandler = qInstallMessageHandler(KeepMessage);
    ClickShown("checkboxProxy");
    Type("textFieldAdress", "proxy.example.org");
    ClickShown("checkboxAutProxy");
    Type("textFieldAutUser", "maria");
    Type("textFieldAutPass", secret);
    EXPECT_EQ(GUISettings().getProxyPwd(), secret);
    EXPECT_EQ(program.property("textFieldAutPass", "echoMode").toInt(), 2) << "TextInput.Password";
    EXPECT_FALSE(program.property("textFieldAutPass", "displayText").toString().contains("Pa55"));

    StartIn();
    OpenBottom(0, 1, kAppPage);
    EXPECT_FALSE(Program().property("textFieldAutPass", "displayText").toString().contains("Pa55"));
    EXPECT_EQ(Program().property("textFieldAutPass", "displayText").toString().size(), secret.size());
    qInstallMessageHandler(s_previousHandler);
    {
        std::lock_guard<std::mutex> lock(s_messagesLock);
        for (const QString& message : s_messages)
            EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }
    const QString logFolder = QString::fromUtf8(Velna::QUARN_Config(Velna::QUARN_PARAM_LOGGING_DIRNAME).getString());
    for (const QFileInfo& file : QDir(logFolder).entryInfoList(QDir::Files)) {
        QFile log(file.filePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_FALSE(log.readAll().contains(secret.toUtf8())) << file.filePath().toStdString();
    }
    // Debug mode off again, so that the next cases log as usual.
    ClickShown("checkboxDebugMode");
    ASSERT_TRUE(WaitPopup());
    ClosePopup();
}

// The page in each language, at its top and scrolled to its end.
class AppPageLanguages : public AppPage, public ::testing::WithParamInterface<const char*> {};

TEST_P(AppPageLanguages, Screenshots) {
    GuiProgram& program = OpenPage(QString::fromLatin1(GetParam()));
    CheckAndShoot(QStringLiteral("app-top"));
    Reveal("textFieldAutPass");
    CheckAndShoot(QStringLiteral("app-end"));
    (void)program;
}

INSTANTIATE_TEST_SUITE_P(Languages, AppPageLanguages, ::testing::Values("en", "pt", "fr"));

// The page's column follows the keyboard: going up from its first element shows its end, going on
// from its last shows its beginning again. (Every control that Tab reaches is in view: TabKeysTest.)
TEST_F(AppPage, KeyboardScrollsThePage) {
    GuiProgram& program = OpenPage();
    QObject* flickable = program.findAny("definitionsAppFlickable");
    ASSERT_TRUE(flickable->property("atYBeginning").toBool());
    program.item("readerTitle")->forceActiveFocus();
    program.key(Qt::Key_Backtab);
    EXPECT_TRUE(program.waitFor([&] { return flickable->property("atYEnd").toBool(); }));

    program.item("checkboxAutProxy")->forceActiveFocus();
    program.key(Qt::Key_Tab);
    EXPECT_TRUE(program.waitFor([&] { return flickable->property("atYBeginning").toBool(); }));
}
