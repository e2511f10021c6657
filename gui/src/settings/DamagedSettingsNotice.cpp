#include "settings/DamagedSettingsNotice.h"

#include "common/RegistryStore.h"

#include <QCoreApplication>

namespace fasko {

namespace {

// Indexed by the parser's fault.
const char* const kFaults[] = {
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_VALUE_BEFORE_SECTION"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_NOT_A_LINE"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_SECTION_NOT_CLOSED"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_SECTION_NAME"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_SECTION_TWICE"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_VALUE_NAME"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_VALUE_TWICE"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_UNKNOWN_TYPE"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_TEXT"),
    QT_TRANSLATE_NOOP("SettingsNotice", "STR_SETTINGS_FAULT_NUMBER"),
};
static_assert(sizeof kFaults / sizeof kFaults[0] == Velna::RegistryParseError::INVALID_NUMBER + 1,
              "a text for every fault");

// The fault as named in the interface's language.
QString FaultText(Velna::RegistryParseError::tFault fault) {
    return QCoreApplication::translate("SettingsNotice", kFaults[fault]);
}

QString Paragraph(const Velna::DamagedStore& store) {
    // The path is shown as written, never read as mark-up, and put in with the other parts at once
    // (a "%2" in it stays as it is).
    return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_FILE_DAMAGED")
        .arg(QString::fromStdString(store.path).toHtmlEscaped(), QString::number(store.damage.line),
             FaultText(store.damage.fault).toHtmlEscaped());
}

}  // namespace

QString DamagedSettingsTitle() { return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_DAMAGED_TITLE"); }

QString DamagedSettingsNotice() {
    QStringList paragraphs;
    for (const Velna::DamagedStore& store : Velna::DamagedStores())
        paragraphs << Paragraph(store);
    return paragraphs.join(QStringLiteral("<br/><br/>"));
}

QString SettingNotSavedTitle() { return QCoreApplication::translate("SettingsNotice", "STR_SETTING_NOT_SAVED_TITLE"); }

QString SettingNotSavedNotice() {
    QString notice = QCoreApplication::translate("SettingsNotice", "STR_SETTING_NOT_SAVED");
    const std::string userStore = Velna::RegistryStore::User().Path();
    for (const Velna::DamagedStore& store : Velna::DamagedStores())
        if (store.path == userStore)
            notice += QStringLiteral("<br/><br/>") + Paragraph(store);
    return notice;
}

}  // namespace fasko
