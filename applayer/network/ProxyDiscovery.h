#pragma once
// Proxy discovery: the system proxy from the desktop's proxy environment, and the proxy that a PAC
// (proxy auto-config) file names for one address, evaluated by libpacparser in a process of its
// own (PacScriptRun.h).
#include <string>

namespace Velna {

// Sets each given out value to its default, then, when the "use_system_proxy" setting is 1, takes
// the system proxy from the environment (https_proxy, HTTPS_PROXY, then http_proxy; an http://
// address or a bare host:port; without a port, 1080 as libcurl would use). The environment names
// no PAC file, so a PAC out keeps its default. Any out pointer may be null.
void getProxySystemWide(const std::wstring& defaultHost, long defaultPort, const std::wstring& defaultPacUrl,
                        std::wstring* host, unsigned long* port, std::wstring* pacUrl);

// What a PAC (proxy auto-config) file answers for one address: its first entry, which is the one
// a request follows ("PROXY a:1; SOCKS b:2; DIRECT" names a:1). Keywords are read in any case of
// their ASCII letters; a keyword, host or port that holds a character beyond ASCII makes the entry
// one that no request can use.
struct PacAnswer {
    enum Kind {
        Direct,   // DIRECT, or no answer at all
        Proxy,    // a proxy of a kind below, with or without a usable host and port
        Unknown,  // a keyword that names no kind of proxy a request can use
    };
    enum Scheme {
        Http,    // PROXY, HTTP
        Https,   // HTTPS: TLS to the proxy itself
        Socks4,  // SOCKS, SOCKS4
        Socks5,  // SOCKS5
    };
    Kind kind = Direct;
    Scheme scheme = Http;
    std::string host;   // without brackets; empty when the entry names none
    long port = 0;      // 0 when the entry names no port of 1 to 65535
    std::string entry;  // the entry as the script wrote it, for the messages
    // The entry's host is no host name (a space, a control character, a character beyond ASCII):
    // host is then empty, as for an entry without one.
    bool hostIsNoName = false;
};

// Fetches the PAC file at pacUrl (http, https or file; directly, never through a proxy) and asks
// it for the proxy of targetUrl. False, with the failure logged, when the file cannot be fetched or
// the script fails, runs out of time or answers at too great a length (PacScriptRun.h). An entry
// that names a proxy no request can use (no host, a host that is no host name, no usable port, an
// unknown keyword) is logged as such, escaped.
bool FindPacProxy(const char* pacUrl, const char* targetUrl, PacAnswer& answer);

// FindPacProxy's answer as a host and a port text: the proxy's host ("[address]:port" gives the
// address without brackets) and its port, whatever kind of proxy the entry names; an entry without
// a usable port gives its host with an empty port, which no request can use and which must not
// send a request direct. Both stay empty for DIRECT, for an entry without a host or with an
// unknown keyword, and (returning false) when the file cannot be used.
bool GetProxyFromPac(const char* pacUrl, const char* targetUrl, std::string* host, std::string* port);

}  // namespace Velna
