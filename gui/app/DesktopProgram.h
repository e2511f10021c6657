#pragma once
// The desktop program's objects after the application object and the SDK: the settings, the
// application controller, the QML engine with the interface, and GAPI, made in the order the
// program needs them and destroyed in reverse. main owns one; the interface tests make theirs.
#include "CommandLine.h"

#include <QStringList>
#include <QTranslator>

#include <memory>

class AppController;
class GAPI;
class GUISettings;
class QQmlApplicationEngine;
class QQuickWindow;

class DesktopProgram {
public:
    // Needs the application object and an initialised SDK; arguments are those after the
    // program's name. Loads qrc:/main.qml.
    explicit DesktopProgram(const QStringList& arguments);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    GUISettings& settings() { return *m_settings; }
    AppController& controller() { return *m_controller; }
    QQmlApplicationEngine& engine() { return *m_engine; }
    GAPI& gapi() { return *m_gapi; }
    // The main window, or null when the interface could not be loaded.
    QQuickWindow* window() const;

private:
    void applyGraphicsSetting();
    void applyCommandLine();
    void installBuiltInTranslation();

    CommandLine m_commandLine;
    // Declared in the order of construction; members are destroyed in reverse (GAPI first).
    std::unique_ptr<GUISettings> m_settings;
    std::unique_ptr<AppController> m_controller;
    std::unique_ptr<QTranslator> m_builtInTranslation;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<GAPI> m_gapi;
};
