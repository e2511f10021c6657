import QtQuick 2.6
import "../scripts/Constants.js" as Constants

// One node of the Accordion: caret and name, then its children indented, faded in and out as the
// node expands and collapses. Every node starts expanded. The node's row takes the keyboard focus:
// Up and Down (Tab and Backtab too) go to the node above or below, Return, Enter and Space choose
// it, Right opens a folded node.
Column {
    id: nodeView
    property var node: ({})
    property Item accordion: null
    property bool expanded: true
    readonly property bool hasChildren: node !== undefined && node.children !== undefined && node.children.length > 0
    readonly property bool selected: accordion !== null && accordion.checkOptionSelected(node)
    property alias row: row
    property alias childColumn: childColumn

    Item {
        id: row
        objectName: "accordionRow_" + nodeView.node.level
        width: nodeView.width
        height: Math.max(Constants.SIZE_IMAGE_ARROW_ACCORDION, entityText.implicitHeight) + Constants.SIZE_TEXT_V_SPACE
        Accessible.role: Accessible.ListItem
        Accessible.name: entityText.text
        Accessible.selected: nodeView.selected

        onActiveFocusChanged: {
            if (activeFocus)
                nodeView.accordion.showRow(row)
        }
        Keys.onPressed: {
            var key = event.key
            if (key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Space) {
                nodeView.accordion.selectOption(nodeView.node)
            } else if (key === Qt.Key_Right) {
                if (nodeView.hasChildren)
                    nodeView.expanded = true
            } else if (key === Qt.Key_Down || key === Qt.Key_Up) {
                nodeView.accordion.focusRowNextTo(row, key === Qt.Key_Down ? 1 : -1)
            } else if (key === Qt.Key_Tab || key === Qt.Key_Backtab) {
                // Past the last node (or before the first) the page takes the key.
                event.accepted = nodeView.accordion.focusRowNextTo(row, key === Qt.Key_Tab ? 1 : -1)
                return
            } else {
                event.accepted = false
                return
            }
            event.accepted = true
        }

        // The keyboard's place in the tree.
        Rectangle {
            anchors.fill: entityText
            anchors.margins: -2
            visible: row.activeFocus
            color: "transparent"
            border.width: 1
            border.color: Constants.COLOR_MAIN_BLUE
        }

        Image {
            id: caret
            objectName: "accordionCaret_" + nodeView.node.level
            width: Constants.SIZE_IMAGE_ARROW_ACCORDION
            height: Constants.SIZE_IMAGE_ARROW_ACCORDION
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/" + Constants.ARROW_RIGHT_HOVER
            fillMode: Image.PreserveAspectFit
            visible: nodeView.hasChildren
            rotation: nodeView.expanded ? 90 : 0
            Behavior on rotation { NumberAnimation { duration: 150 } }
            MouseArea {
                anchors.fill: parent
                onClicked: nodeView.expanded = !nodeView.expanded
            }
        }
        Text {
            id: entityText
            objectName: "accordionNode_" + nodeView.node.level
            anchors.left: caret.right
            anchors.leftMargin: Constants.SIZE_TEXT_V_SPACE
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            // A certificate's owner as the card holds it: shown as text, never as mark-up.
            text: nodeView.node.entity !== undefined ? nodeView.node.entity : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: lato.name
            font.pixelSize: Constants.SIZE_TEXT_FIELD
            font.bold: nodeView.selected || entityMouse.containsMouse
            color: nodeView.selected ? Constants.COLOR_MAIN_BLUE : Constants.COLOR_TEXT_BODY
            MouseArea {
                id: entityMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: nodeView.accordion.selectOption(nodeView.node)
            }
        }
    }
    Column {
        id: childColumn
        x: 20
        width: nodeView.width - 20
        opacity: nodeView.expanded ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Repeater {
            model: nodeView.hasChildren ? nodeView.node.children : []
            // A node's children are nodes of the same kind, made when the parent shows them.
            delegate: Loader {
                width: parent.width
                source: "AccordionNode.qml"
                onLoaded: {
                    item.width = Qt.binding(function() { return width })
                    item.accordion = nodeView.accordion
                    item.node = modelData
                }
            }
        }
    }
}
