import QtQuick 2.6
import "../scripts/TabChain.js" as TabChain

// An end of a page's Tab chain, a stop that nobody sees: Tab past the page's last control comes
// round to its first, and Shift+Tab past the first to the last. Beyond the page lie the menus,
// whose lists keep Tab for themselves, so a chain that left the page never came back to it. A page
// puts one end (start: true) before its controls and the other after them, each naming the other;
// the page loader has such ends around every page.
Item {
    property Item otherEnd
    property bool start: false
    readonly property bool tabChainEnd: true

    width: 0
    height: 0
    activeFocusOnTab: true
    Accessible.ignored: true

    onActiveFocusChanged: {
        if (!activeFocus || !otherEnd)
            return
        // The start is reached going back from the first control: on to the last one, which
        // comes before the other end; the end is reached going on from the last: on to the first.
        var next = TabChain.nextStop(otherEnd, !start)
        if (next && next !== otherEnd && next !== this)
            next.forceActiveFocus(start ? Qt.BacktabFocusReason : Qt.TabFocusReason)
    }
}
