// The SDK's texts (UTF-8, or null where a field is absent) as Qt strings.
#ifndef FASKO_GUI_GAPI_SDKTEXT_H
#define FASKO_GUI_GAPI_SDKTEXT_H

#include <QString>

namespace gapitext {

inline QString Utf8(const char* text) { return QString::fromUtf8(text != nullptr ? text : ""); }

}  // namespace gapitext

#endif
