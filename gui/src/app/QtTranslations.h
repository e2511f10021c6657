#pragma once
// Qt's own texts (file and folder dialogs, standard buttons) in the interface language, from the
// translations that Qt ships (Debian: qttranslations5-l10n). English needs none; where a language's
// files are missing, Qt's texts stay English.
#include <QString>
#include <QTranslator>

#include <memory>
#include <vector>

class QtTranslations {
public:
    // Replaces the installed translations with those of the language ("en", "pt", "fr").
    void load(const QString& language);

private:
    std::vector<std::unique_ptr<QTranslator>> m_installed;  // each removes itself when deleted
};
