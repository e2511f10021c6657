#pragma once
// Proxy discovery: the system proxy from the desktop's proxy environment, and the proxy that a PAC
// (proxy auto-config) file names for one address, evaluated by libpacparser.
#include <string>

namespace Velna {

// Sets each given out value to its default, then, when the "use_system_proxy" setting is 1, takes
// the system proxy from the environment (https_proxy, HTTPS_PROXY, then http_proxy; an http://
// address or a bare host:port; without a port, 1080 as libcurl would use). The environment names
// no PAC file, so a PAC out keeps its default. Any out pointer may be null.
void getProxySystemWide(const std::wstring& defaultHost, long defaultPort, const std::wstring& defaultPacUrl,
                        std::wstring* host, unsigned long* port, std::wstring* pacUrl);

// Fetches the PAC file at pacUrl (http, https or file; directly, never through a proxy) and asks
// it for the proxy of targetUrl. True when the script answered: host and port then hold the first
// "PROXY host:port" entry of the answer ("[address]:port" for IPv6, host without brackets), or stay
// empty when it says "DIRECT" first. An entry without a port of 1 to 65535 ("PROXY host") gives its
// host with an empty port: a proxy that no request can use, which must not send it direct. False,
// with both outs empty and the failure logged, when the file cannot be fetched or the script fails.
bool GetProxyFromPac(const char* pacUrl, const char* targetUrl, std::string* host, std::string* port);

// The host and port of "host:port" or "[IPv6 address]:port" (the host without brackets); port 0
// when none follows, or when it is not a decimal number of 1 to 65535. An address with more than
// one colon and no brackets is an IPv6 host without a port.
void splitProxyAddress(const std::wstring& text, std::wstring& host, long& port);

// Splits a proxy text: after "http=" when present, up to the first ";"; "DIRECT " in what is left
// means no proxy; after "PROXY " when present, the host and port as splitProxyAddress finds them.
// Without a host, or without a port number in 1..65535, neither is set. Returns true when host and
// port were set.
bool splitProxyText(const std::wstring& text, std::wstring& host, long& port);

}  // namespace Velna
