import QtQuick 2.6
import "../../scripts/Constants.js" as Constants
import "../../scripts/Functions.js" as Functions
import "../home" as Home

// The documentation: what the program does, its two manuals and the start-up reminder, as the
// welcome page shows them, reached from the help menu.
Home.PageHome {
    objectName: "PageHelpDocOnline"

    Keys.onPressed: Functions.detectBackKeys(event.key, Constants.MenuState.SUB_MENU)
}
