import QtQuick 2.6

// A tree of certificates: one node view per element of the model, each with its children below it.
// A node is the selected one while the detail fields show exactly its six values. The keyboard
// moves through the rows of the nodes that show (AccordionNode).
Column {
    id: tree
    objectName: "accordion"
    property var model: []
    // The six read-only fields the selection fills: entity, issuer, valid from, valid until, key
    // size, status.
    property var propertyDetailFields: []
    // The view that scrolls the tree, if any: a row that takes the focus is scrolled into it.
    property Flickable propertyFlickable: null

    function nodeValues(node) {
        return [node.entity, node.auth, node.valid, node.until, node.key, node.status]
    }

    function selectOption(node) {
        var values = nodeValues(node)
        for (var i = 0; i < propertyDetailFields.length; ++i)
            propertyDetailFields[i].text = values[i]
    }

    function checkOptionSelected(node) {
        if (!node || propertyDetailFields.length !== 6)
            return false
        var values = nodeValues(node)
        for (var i = 0; i < propertyDetailFields.length; ++i) {
            if (propertyDetailFields[i].text !== String(values[i]))
                return false
        }
        return true
    }

    // The rows of the nodes that show, from the top: a folded node's children are left out.
    function shownRows() {
        var rows = []
        function add(nodeView) {
            rows.push(nodeView.row)
            if (!nodeView.expanded)
                return
            var loaders = nodeView.childColumn.children
            for (var i = 0; i < loaders.length; ++i) {
                if (loaders[i].item)
                    add(loaders[i].item)
            }
        }
        for (var i = 0; i < tree.children.length; ++i) {
            if (tree.children[i].row !== undefined)
                add(tree.children[i])
        }
        return rows
    }

    // Gives the focus to the row step rows below (above, when negative) the row; false when there
    // is none there.
    function focusRowNextTo(row, step) {
        var rows = shownRows()
        var next = rows.indexOf(row) + step
        if (next < 0 || next >= rows.length)
            return false
        rows[next].forceActiveFocus(step > 0 ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }

    function hasFocusedRow() {
        var rows = shownRows()
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].activeFocus)
                return true
        }
        return false
    }

    // Gives the focus to the first shown row (the last one when not first), as Tab (Shift+Tab)
    // comes into the tree; false when there is none.
    function focusEndRow(first) {
        var rows = shownRows()
        if (rows.length === 0)
            return false
        rows[first ? 0 : rows.length - 1].forceActiveFocus(first ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        return true
    }

    function showRow(row) {
        if (propertyFlickable === null)
            return
        var top = row.mapToItem(tree, 0, 0).y
        if (top < propertyFlickable.contentY)
            propertyFlickable.contentY = top
        else if (top + row.height > propertyFlickable.contentY + propertyFlickable.height)
            propertyFlickable.contentY = top + row.height - propertyFlickable.height
    }

    Repeater {
        model: tree.model
        delegate: AccordionNode {
            width: tree.width
            node: modelData
            accordion: tree
        }
    }
}
