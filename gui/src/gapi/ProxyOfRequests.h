// The proxy that the middleware's requests to one address go through, as the pages name it when
// such a request failed.
#pragma once

#include <QVariantMap>

#include <string>

namespace gapi_proxy {

// The proxy of the settings for requests to address, read now: the one a PAC file names for it
// (with "proxyFromPac"), else the manual or system proxy of the settings. "proxy" is "host:port",
// or the host alone with "proxyWithoutPort" when its port is missing, as no request is then made at
// all. Empty when the requests go direct, or when a PAC file's entry names no host (the log names
// that entry).
QVariantMap ProxyOfRequestsTo(const std::string& address);

// A proxy that requests went through, named as above: empty for an empty host.
QVariantMap NamedProxy(const std::string& host, long port, bool fromPac);

}  // namespace gapi_proxy
