import QtQuick 2.6

// A tree of certificates: one node view per element of the model, each with its children below it.
// A node is the selected one while the detail fields show exactly its six values.
Column {
    id: tree
    objectName: "accordion"
    property var model: []
    // The six read-only fields the selection fills: entity, issuer, valid from, valid until, key
    // size, status.
    property var propertyDetailFields: []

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

    Repeater {
        model: tree.model
        delegate: AccordionNode {
            width: tree.width
            node: modelData
            accordion: tree
        }
    }
}
