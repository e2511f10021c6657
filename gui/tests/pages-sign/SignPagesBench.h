#pragma once
// What the signature pages' cases share: the bench's readers emptied around each case, the card in
// the PIN-pad reader (the signature PIN is typed on its keypad), the way to a signature page through
// the menus, the file dialogs answered as a person does, files dropped on the window, and the pop-ups.
#include "GuiHarness.h"

#include "control/bench.h"

#include <QObject>
#include <QScopeGuard>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

class QFileDialog;

namespace signtest {

constexpr const char* kPinPad = "PinPad B";
constexpr const char* kSignPin = "123456";

// Every URL the program hands to the system's viewer.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    QStringList urls;
public slots:
    void open(const QUrl& url);
};

class SignPageTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    cardsim::ControlClient Control() { return m_bench.control(m_bench.reader(kPinPad)); }
    cardsim::ControlClient ControlOf(const std::string& readerPart) {
        return m_bench.control(m_bench.reader(readerPart));
    }
    void Insert(const std::string& card = "chip1-vob");
    void Remove();
    // Entries typed on the PIN pad in its next operations.
    void Type(const std::vector<std::string>& entries) { Control().keypad(entries); }

    // Starts the program with the arguments, in the language, with the PIN-pad reader chosen (with
    // choosePinPad false none: the person chooses once the program finds several cards).
    guitest::GuiProgram& Start(const QStringList& arguments, const QString& language = QStringLiteral("en"),
                               bool choosePinPad = true);
    // Starts it without arguments, opens the signature menu's page (0 help, 1 simple, 2 advanced)
    // and waits until it shows.
    guitest::GuiProgram& Open(int subIndex, const QString& language = QStringLiteral("en"));
    guitest::GuiProgram& Program() { return *m_program; }
    // From a signature page to the advanced one, as a person goes there: through the sub-menu
    // strip to the signature help page, then the sub-menu's entry; true once it shows with its
    // card data read.
    bool GoToAdvancedPage();
    // The page's card data and certificate status read: the sign button waits for them.
    bool WaitCardRead();
    bool WaitIdle();

    // The file dialog the program shows (a QFileDialog: the platform dialog falls back to it).
    QFileDialog* WaitFileDialog();
    // Whether a file dialog shows now.
    static bool FileDialogShown();
    // The name the dialog proposes, as its name field shows it.
    static QString ProposedName(QFileDialog* dialog);
    // Types the text in its name field, as a person does who clicked into it.
    void TypeIn(QFileDialog* dialog, const QString& text);
    // Chooses the files (or the folder, or the name to save as) in it by typing their paths and
    // Enter. A save dialog that asks before replacing a file gets the answer `replace` (Yes, or No
    // and the dialog given up); `asked` tells whether it asked.
    void Choose(QFileDialog* dialog, const QStringList& paths, bool replace = true, bool* asked = nullptr);
    // Drops the files on the item, as the window delivers a drop from a file manager.
    void DropFiles(const QString& objectName, const QStringList& paths);

    bool WaitPopup();
    bool PopupShown();
    QString PopupTitle();
    QString PopupBody();
    void ClosePopup();
    // Inside a wait: notes the body of a pop-up that shows and clicks its OK (pop-ups may follow
    // one another: the next one is taken at the next call).
    void TakePopups(QStringList& bodies);

    // The sign button of the signature page (1 simple, 2 advanced).
    static const char* SignButton(int subIndex) {
        return subIndex == 1 ? "signSimpleSignButton" : "signAdvancedSignButton";
    }
    // Chooses the files in the signature page's input dialog and waits until its sign button
    // takes a click and the card is idle.
    void AddFilesToSign(int subIndex, const QStringList& paths);
    // The program in the language on the signature page (1 simple, 2 advanced, in XAdES format
    // when asked) with the card read and copies of a PDF, named as given, in the folder added
    // (AddFilesToSign): their paths.
    QStringList OpenWithFilesToSign(int subIndex, const QString& language, bool xades, const std::string& folder,
                                    const std::vector<std::string>& names);
    // Whatever ends the case, the reader's faults are cleared and a held command goes on once the
    // guard goes (the program's end waits for the card).
    [[nodiscard]] auto LetHeldCommandGo() {
        return qScopeGuard([this] {
            try {
                Control().request("fault clear");
                Control().release();
            } catch (const cardsim::ControlError&) {
                // nothing was held
            }
        });
    }

    // The success or failure dialog of a signature; its title ("" when none came).
    QString WaitSignResult();
    void CloseSignResult();

    // No raw key nor cut text on the window; a screenshot with the given name.
    void CheckAndShoot(const QString& name);

    OpenedUrls m_opened;

private:
    cardsim::Bench m_bench = cardsim::Bench::fromEnvironment();
    std::unique_ptr<guitest::GuiProgram> m_program;
};

}  // namespace signtest
