// What the desktop program makes of the identity service plug-in's answers, and where it looks for
// the plug-in's file.
#ifndef FASKO_GUI_GAPI_GAPIPLUGIN_H
#define FASKO_GUI_GAPI_GAPIPLUGIN_H

#include <QString>

#include <string>

namespace gapi_plugin {

// The value signalCertActivationFail carries for a plug-in error code: a GAPI::CertActivation, or
// the code itself when it has none (1007 among them).
int ActivationErrorOf(int pluginCode);
// The value signalGetHOXANAttributesFinishedError carries for a plug-in error code.
int AttributesErrorOf(int pluginCode);

// The body of a service's error answer as the page may show it: its text when it is valid UTF-8 of
// at most MAX_SHOWN_ANSWER characters that are all printable (line breaks and tabs become spaces);
// else empty.
const int MAX_SHOWN_ANSWER = 200;
QString ShownAnswerText(const std::string& body);

// The plug-in's file name without the platform's prefix and suffix, in the program's own folder:
// the plug-in is never looked for in the working folder or along a library search path.
QString PluginBaseNameInProgramFolder();

}  // namespace gapi_plugin

#endif
