#include "settings/DamagedSettingsNotice.h"

#include "common/RegistryStore.h"

#include <QCoreApplication>

#include <cerrno>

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
static_assert(sizeof kFaults / sizeof kFaults[0] == Velna::RegistryParseError::FAULT_COUNT, "a text for every fault");

// The fault as named in the interface's language.
QString FaultText(Velna::RegistryParseError::tFault fault) {
    return QCoreApplication::translate("SettingsNotice", kFaults[fault]);
}

// Why a file cannot be read: the common causes in the interface's language, others in the system's
// words.
QString ReadError(const Velna::StoreFault& fault) {
    switch (fault.error) {
    case EISDIR:
        return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_READ_ERROR_FOLDER");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_READ_ERROR_PERMISSION");
    case ENOTDIR:
        return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_READ_ERROR_PATH");
    case Velna::StoreFault::kNotAFile:
        return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_READ_ERROR_NOT_A_FILE");
    default:
        return QString::fromStdString(fault.Describe());
    }
}

// Why a change could not be written: a permission that is missing (the folder's, most often) in
// the interface's language, other causes in the system's words.
QString WriteError(const Velna::StoreWriteFault& fault) {
    if (fault.error == EACCES || fault.error == EPERM)
        return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_WRITE_ERROR_PERMISSION");
    return QString::fromStdString(fault.Describe());
}

QString Paragraph(const Velna::StoreFault& fault) {
    // The path is shown as written, never read as mark-up, and put in with the other parts at once
    // (a "%2" in it stays as it is).
    const QString path = QString::fromStdString(fault.path).toHtmlEscaped();
    if (fault.Unreadable())
        return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_FILE_UNREADABLE")
            .arg(path, ReadError(fault).toHtmlEscaped());
    return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_FILE_DAMAGED")
        .arg(path, QString::number(fault.damage.line), FaultText(fault.damage.fault).toHtmlEscaped());
}

}  // namespace

QString DamagedSettingsTitle() {
    for (const Velna::StoreFault& fault : Velna::FaultyStores())
        if (fault.Unreadable())
            return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_UNREADABLE_TITLE");
    return QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_DAMAGED_TITLE");
}

QString DamagedSettingsNotice() {
    QStringList paragraphs;
    for (const Velna::StoreFault& fault : Velna::FaultyStores())
        paragraphs << Paragraph(fault);
    return paragraphs.join(QStringLiteral("<br/><br/>"));
}

QString SettingNotSavedTitle() { return QCoreApplication::translate("SettingsNotice", "STR_SETTING_NOT_SAVED_TITLE"); }

QString SettingNotSavedNotice() {
    QString notice = QCoreApplication::translate("SettingsNotice", "STR_SETTING_NOT_SAVED");
    Velna::StoreFault fault;
    if (Velna::RegistryStore::User().Fault(fault))
        return notice + QStringLiteral("<br/><br/>") + Paragraph(fault);
    const Velna::StoreWriteFault unwritten = Velna::RegistryStore::LastWriteFault();
    if (unwritten.error != 0)
        notice +=
            QStringLiteral("<br/><br/>") +
            QCoreApplication::translate("SettingsNotice", "STR_SETTINGS_FILE_NOT_WRITTEN")
                .arg(QString::fromStdString(unwritten.path).toHtmlEscaped(), WriteError(unwritten).toHtmlEscaped());
    return notice;
}

}  // namespace fasko
