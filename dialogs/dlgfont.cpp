/*
 * Registers the built-in font with Qt on first demand and keeps the family name Qt reports, so
 * later calls answer without loading again. The mutex covers both the test and the load, so two
 * threads cannot register it twice.
 */
#include "dialogs/dlgfont.h"

#include <QFontDatabase>
#include <QStringList>
#include <mutex>

namespace Velna::Dlg {
namespace {

std::mutex g_fontMutex;
QString g_family;  // empty until loaded

}  // namespace

bool DialogFontFamily(QString& family) {
    std::lock_guard<std::mutex> lock(g_fontMutex);
    if (g_family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/jurn-dialogs/Lato-Regular.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        // Nothing is stored on failure, so the next call tries again, and `family` is left
        // untouched.
        if (families.isEmpty())
            return false;
        g_family = families.first();
    }
    family = g_family;
    return true;
}

}  // namespace Velna::Dlg
