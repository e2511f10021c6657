// fasko-gui, the citizen's desktop program for the Torlanda identity card.
#include "DesktopProgram.h"

#include "app/AppController.h"
#include "app/SingleApplication.h"
#include "eidlib.h"
#include "gapi/GAPI.h"

#include <memory>

int main(int argc, char* argv[]) {
    // A later start hands over to the running program and ends inside this constructor.
    SingleApplication app(argc, argv, false, SingleApplication::ScopeUser, 100);
    QCoreApplication::setOrganizationName(QStringLiteral("Governo de Torlanda"));
    Velna::QUARN_ReaderSet::initSDK(false);

    // The arguments after the program's name, as UTF-8 (Qt has taken out its own options).
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);

    auto program = std::make_unique<DesktopProgram>(arguments);
    const auto restore = QObject::connect(&app, &SingleApplication::instanceStarted, &program->controller(),
                                          &AppController::restoreScreen);
    // An ending program takes no more work: a later start becomes a program of its own, and the
    // user's certificate store is that program's from then on.
    GAPI* gapi = &program->gapi();
    QObject::connect(gapi, &GAPI::signalProgramEnding, &app, [&app, restore, gapi] {
        QObject::disconnect(restore);
        gapi->leaveCertificateStore();
        app.stepDown();
    });
    const int status = program->window() ? QCoreApplication::exec() : 1;

    // A card task still running uses the SDK's objects: it ends before the SDK is released.
    program->gapi().waitForCardTasks();
    Velna::QUARN_ReaderSet::releaseSDK();
    program.reset();
    return status;
}
