#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>

namespace {

// Qt's catalogues for a language, the preferred first. European Portuguese is the interface's;
// Qt's catalogue of it predates some of Qt 5's texts (the standard buttons among them), which the
// Brazilian one words.
QStringList CataloguesOf(const QString& language) {
    if (language == QLatin1String("pt"))
        return {QStringLiteral("qt_pt_PT"), QStringLiteral("qtbase_pt_BR")};
    if (language == QLatin1String("fr"))
        return {QStringLiteral("qt_fr")};
    return {};
}

}  // namespace

void QtTranslations::load(const QString& language) {
    m_installed.clear();
    const QString folder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    const QStringList catalogues = CataloguesOf(language);
    // The last installed is asked first: the preferred catalogue goes in last.
    for (auto name = catalogues.crbegin(); name != catalogues.crend(); ++name) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(*name, folder) && QCoreApplication::installTranslator(translator.get()))
            m_installed.push_back(std::move(translator));
    }
}
