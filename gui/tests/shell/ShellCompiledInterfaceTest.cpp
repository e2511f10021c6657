// The interface runs as it was compiled into the program at build time: the engine finds each
// document and script among the program's compiled units and never turns to its disk cache for
// them, where a document that it must compile from its source is looked up first.
#include "GuiHarness.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>
#include <QTemporaryDir>

#include <cstring>

using namespace guitest;

namespace {

QStringList g_cacheLines;
QtMessageHandler g_previousHandler = nullptr;

void KeepCacheLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category != nullptr && std::strcmp(context.category, "qt.qml.diskcache") == 0)
        g_cacheLines.append(message);
    else if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

// For the case's time: an empty disk cache of its own, and what the engine says about its cache
// kept; the shared cache and the earlier message handler again afterwards.
class CacheLookups {
public:
    CacheLookups() : m_sharedCache(qgetenv("QML_DISK_CACHE_PATH")) {
        qputenv("QML_DISK_CACHE_PATH", m_cache.path().toUtf8());
        g_cacheLines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.diskcache.debug=true"));
        g_previousHandler = qInstallMessageHandler(KeepCacheLine);
    }
    ~CacheLookups() {
        qInstallMessageHandler(g_previousHandler);
        QLoggingCategory::setFilterRules(QString());
        qputenv("QML_DISK_CACHE_PATH", m_sharedCache);
    }
    CacheLookups(const CacheLookups&) = delete;
    CacheLookups& operator=(const CacheLookups&) = delete;

    // The lines about the program's own documents (the Qt modules' documents are compiled and
    // cached at run time).
    QStringList aboutTheInterface() const { return about(QStringLiteral("qrc:/")); }
    QStringList about(const QString& document) const { return g_cacheLines.filter(document); }

private:
    QTemporaryDir m_cache;
    QByteArray m_sharedCache;
};

}  // namespace

TEST(ShellCompiledInterface, TheWindowAndThePagesComeFromTheProgramsCompiledUnits) {
    CacheLookups lookups;
    {
        GuiProgram program;
        for (const char* entry : {"mainMenuItem0", "mainMenuItem3", "bottomMenuItem0"}) {
            program.click(entry);
            ASSERT_TRUE(program.waitSettled());
            program.dismissPopup();
        }
        EXPECT_EQ(program.pageName(), "PageDefinitionsSignature");
    }
    const QStringList lines = lookups.aboutTheInterface();
    EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
    // And the check sees a document that is not compiled in: Qt's own button, which the engine
    // compiles from its source and so looks up in the disk cache first.
    const QStringList qtButton = lookups.about(QStringLiteral("/QtQuick/Controls.2/Material/Button.qml"));
    EXPECT_FALSE(qtButton.isEmpty()) << "no disk-cache line for Qt's button; the lines seen:\n"
                                     << g_cacheLines.join('\n').toStdString();
}
