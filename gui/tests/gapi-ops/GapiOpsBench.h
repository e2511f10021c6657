// What the tests of GAPI's PIN, notes, signing and certificate operations add to the GAPI bench:
// PINs and keypad entries on the simulated PIN-pad reader, and the debug lines the program wrote.
#ifndef FASKO_GUI_TESTS_GAPIOPS_GAPIOPSBENCH_H
#define FASKO_GUI_TESTS_GAPIOPS_GAPIOPSBENCH_H

#include "GapiBench.h"

#include <QStringList>

#include <string>
#include <vector>

namespace gapitest {

const char* const PINPAD = "PinPad B";
const char* const AUTH_PIN = "1234";
const char* const SIGN_PIN = "123456";
const char* const AUTH_PUK = "12345678";
const char* const SIGN_PUK = "87654321";

// The cards of both chip versions.
const char* const BOTH_CHIPS[] = {"chip0-vob", "chip1-kal"};

// Every Qt debug line written while it lives (from any thread).
class DebugLines {
public:
    DebugLines();
    ~DebugLines();
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;
    QStringList lines() const;
    // Whether some line holds the text.
    bool mention(const QString& text) const;
};

class GapiOpsTest : public GapiTest {
protected:
    // Waits for the signal while answering the card layer's wrong-PIN dialogs with the button
    // ("retryButton", "cancelButton" or "okButton"), as the user would; counts the dialogs.
    bool WaitAnswering(QueuedSpy& spy, const char* button = "cancelButton");
    int badPinDialogs = 0;

    // Inserts the card in the PIN-pad reader with GAPI running and chooses that reader.
    void InsertInPinpad(const std::string& card);
    // Entries typed on the PIN pad in the next PIN-pad operations.
    void Type(const std::vector<std::string>& entries) { Control(PINPAD).keypad(entries); }
    void ClearKeypad() { Control(PINPAD).request("keypad clear"); }
};

}  // namespace gapitest

#endif
