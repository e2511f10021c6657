import QtQuick 2.6

// Not built yet: the page shows an empty content column.
Item {
    objectName: "PageDefinitionsApp"
}
