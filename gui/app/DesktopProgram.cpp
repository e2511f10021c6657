#include "DesktopProgram.h"
#include "ButtonKeys.h"
#include "InterfaceTypeface.h"
#include "ModalFocus.h"
#include "SceneGraphMemory.h"

#include "app/AppController.h"
#include "dialogs/FolderDialog.h"
#include "eidlib.h"
#include "gapi/GAPI.h"
#include "preview/PDFPreviewImageProvider.h"
#include "preview/PhotoImageProvider.h"
#include "settings/GUISettings.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QtQml>
#include <QQuickStyle>
#include <QQuickWindow>

using namespace Velna;

// The interface's resources live in this static library: the linker keeps them only when asked.
static void InitResources() { Q_INIT_RESOURCE(fasko_gui); }

DesktopProgram::DesktopProgram(const QStringList& arguments) : m_commandLine(ParseCommandLine(arguments)) {
    InitResources();
    m_settings = std::make_unique<GUISettings>();
    m_controller = std::make_unique<AppController>(*m_settings);
    applyGraphicsSetting();
    LimitSceneGraphMemory();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/appicon.ico")));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    RegisterInterfaceTypeface();
    m_engine = std::make_unique<QQmlApplicationEngine>();

    if (m_commandLine.testMode) {
        QUARN_Config::SetTestMode(true);
        m_settings->setTestMode(true);
        qDebug() << "Starting App in test mode";
        QUARN_LOG(QUARN_LOG_LEVEL_CRITICAL, "eidgui", "Starting App in test mode");
    } else {
        QUARN_Config::SetTestMode(false);
    }
    if (!m_commandLine.notUnderstood.isEmpty()) {
        const QByteArray message = NotUnderstoodMessage(m_commandLine.notUnderstood).toUtf8();
        qWarning("%s", message.constData());
        // At a level the default log level keeps: whoever reads the log of a start that ignored its
        // arguments learns why.
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "%s", message.constData());
    }

    m_gapi = std::make_unique<GAPI>();
    GAPI::declareQMLTypes();
    qmlRegisterType<FolderDialog>("eidguiV2", 1, 0, "FolderDialog");
    applyCommandLine();

    QQmlContext* context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("gapi"), m_gapi.get());
    context->setContextProperty(QStringLiteral("controler"), m_controller.get());
    context->setContextProperty(QStringLiteral("image_provider_pdf"), m_gapi->image_provider_pdf());
    m_engine->addImageProvider(QStringLiteral("myimageprovider"), m_gapi->buildImageProvider());
    m_engine->addImageProvider(QStringLiteral("pdfpreview_imageprovider"), m_gapi->buildPdfImageProvider());

    // The translations load before the interface exists, so a failure they report would reach no
    // one: it is noted here and said again once the window can show it.
    bool languageFailed = false;
    const auto noteGapi =
        QObject::connect(m_gapi.get(), &GAPI::signalLanguageChangedError, [&languageFailed] { languageFailed = true; });
    const auto noteController = QObject::connect(m_controller.get(), &AppController::signalLanguageChangedError,
                                                 [&languageFailed] { languageFailed = true; });
    installBuiltInTranslation();
    m_gapi->initTranslation();
    m_controller->initTranslation();
    QObject::disconnect(noteGapi);
    QObject::disconnect(noteController);

    m_engine->load(QUrl(QStringLiteral("qrc:/main.qml")));
    if (QQuickWindow* shown = window()) {
        new ButtonKeys(shown);  // both owned by the window
        new ModalFocus(shown);
    }
    // The window goes as soon as the program begins to end; card work still running (a batch of
    // signatures) finishes behind it before the loop ends.
    QObject::connect(m_gapi.get(), &GAPI::signalProgramEnding, m_engine.get(), [this] {
        if (QQuickWindow* shown = window())
            shown->hide();
    });
    if (languageFailed)
        QMetaObject::invokeMethod(m_controller.get(), "signalLanguageChangedError", Qt::QueuedConnection);
    // A damaged or unreadable settings file gave the defaults: the person is told which file and why.
    QMetaObject::invokeMethod(m_controller.get(), "noticeDamagedSettings", Qt::QueuedConnection);
}

DesktopProgram::~DesktopProgram() = default;

QQuickWindow* DesktopProgram::window() const {
    const auto roots = m_engine->rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

void DesktopProgram::applyGraphicsSetting() {
    if (m_settings->getGraphicsAccel()) {
        qDebug() << "C++: Starting App with graphics acceleration";
        return;
    }
    qDebug() << "C++: Starting App without graphics acceleration";
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    // The attribute acts only where Qt ships its own software OpenGL; on X11 Mesa renders in
    // software when asked here, before the window makes its OpenGL context.
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
}

void DesktopProgram::applyCommandLine() {
    if (!m_commandLine.advanced)
        return;
    m_gapi->setShortcutFlag(1);
    if (!m_commandLine.advancedPath.isEmpty())
        m_gapi->setShortcutPDFPath(m_commandLine.advancedPath);
}

// The wording of the chosen language also travels in the program's resources, installed beneath
// the translation files beside the program: when those are missing (the chosen language's and
// the Portuguese fall-back), the interface still shows words, never its keys.
void DesktopProgram::installBuiltInTranslation() {
    m_builtInTranslation = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("velna_") + m_settings->getLanguage();
    if (m_builtInTranslation->load(name, QStringLiteral(":/translations")))
        QCoreApplication::installTranslator(m_builtInTranslation.get());
}
