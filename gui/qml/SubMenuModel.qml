import QtQuick 2.6

// The sub-menu of the current main or bottom entry; filled at run time (subName, expand, url).
ListModel {
}
