/*
 * Gives the validation tests real revocation data over loopback. Certificates are generated with
 * CRL and OCSP addresses of the test's own HTTP server, and OCSP requests that reach it are
 * answered by running openssl on a CA index file. Lifting a card's hold writes an edited copy of
 * that index, which later answers follow; the copy's path and the waiting condition are shared by
 * the test's thread and the server's thread under one mutex. The other functions point the proxy
 * settings at loopback and relay proxied requests to a loopback origin.
 */
#include "RevocationServers.h"

#include "Programs.h"
#include "TestPki.h"
#include "common/Config.h"
#include "common/Util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace JurnTest {

LoopbackPki::LoopbackPki(const std::string& urlBase, const std::string& ocspUrl) {
    const std::string out = m_folder / "images";
    std::string output;
    // The program's output is captured so that a failure can be explained in the exception.
    const int status = RunProgram({JURN_CARDGEN, "--out", out, "--key-cache", JURN_CARDGEN_KEYS, "--url-base", urlBase,
                                   "--ocsp-url", ocspUrl, "--card", "chip1-vob", "--card", "chip1-vob-revoked",
                                   "--card", "chip1-vob-suspended", "--card", "chip1-vob-expired-certs"},
                                  &output);
    if (status != 0)
        throw std::runtime_error("jurn-cardgen failed: " + output);
}

// The name is appended as it is, so "../cards/chip1-vob/auth.crt.pem" leads out of pki into the
// cards folder beside it; LiftHold relies on this.
std::string LoopbackPki::Path(const std::string& name) const { return m_folder / ("images/pki/" + name); }

std::string LoopbackPki::CardCertificate(const std::string& card, const std::string& role) const {
    const std::string der = m_folder / ("images/cards/" + card + "/" + role + ".crt.der");
    // The DER file is made from the PEM at the first request and kept beside it, so later calls
    // for the same card and role run no program.
    if (!FileExists(der)) {
        const std::string pem = m_folder / ("images/cards/" + card + "/" + role + ".crt.pem");
        if (RunProgram({"openssl", "x509", "-in", pem, "-outform", "DER", "-out", der}) != 0)
            throw std::runtime_error("cannot convert " + pem);
    }
    return der;
}

// Members are built in the order of their declaration, so m_server must stay declared before
// m_pki: its address has to be known when the certificates that name it are made. The CRLs are
// read once here, so lifting a hold changes the OCSP answers but not the CRLs served.
LoopbackRevocationServices::LoopbackRevocationServices()
    : m_pki(std::make_unique<LoopbackPki>(m_server.Url(""), m_server.Url("/ocsp"))) {
    m_server.Handle("/ocsp", [this](const HttpRequest& request) { return Ocsp(request); });
    for (const std::string name : {"citizen-ca.crl", "root-ca.crl"})
        m_server.Serve("/crl/" + name, 200, "application/pkix-crl", ReadFileText(m_pki->Path("crl/" + name)));
}

HttpResponse LoopbackRevocationServices::Ocsp(const HttpRequest& request) {
    // A failure is an answer the client reports, rather than the end of the test program on the
    // server's thread.
    try {
        std::string liftNow;
        {
            // The condition runs with the mutex held, so it must not call LiftHold or LiftHoldWhen
            // on this object. Clearing it makes the lift happen once, and the card's name is
            // carried out of the block because LiftHold takes the same mutex itself.
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_liftCondition && m_liftCondition()) {
                liftNow = m_heldCard;
                m_liftCondition = nullptr;
            }
        }
        if (!liftNow.empty())
            LiftHold(liftNow);
        std::string index;
        {
            // The index path is copied so that openssl runs without the lock. It is read after a
            // lift, so the very request that met the condition already gets the new status.
            std::lock_guard<std::mutex> lock(m_mutex);
            index = m_index;
        }
        return HttpResponse{200, "application/ocsp-response",
                            OcspAnswer(request.body, "ocsp-responder", "citizen-ca", index)};
    } catch (const std::exception& e) {
        return HttpResponse{500, "text/plain", e.what()};
    }
}

// One lift can wait at a time: a second call replaces the card and the condition of the first.
void LoopbackRevocationServices::LiftHoldWhen(const std::string& card, std::function<bool()> condition) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_heldCard = card;
    m_liftCondition = std::move(condition);
}

// Reads the serial numbers of both certificates with openssl, then rewrites the index with those
// entries turned valid. The programs run before the mutex is taken.
void LoopbackRevocationServices::LiftHold(const std::string& card) {
    // openssl prints "serial=<HEX>"; the index lists the same hex digits.
    std::vector<std::string> serials;
    for (const char* role : {"auth", "sign"}) {
        std::string output;
        if (RunProgram({"openssl", "x509", "-noout", "-serial", "-in",
                        m_pki->Path("../cards/" + card + "/" + role + ".crt.pem")},
                       &output) != 0 ||
            output.compare(0, 7, "serial=") != 0)
            throw std::runtime_error("no serial number for the " + std::string(role) + " certificate of " + card);
        // Cuts the digits between the prefix and the line end: in "serial=1A2B\n" the line end is
        // at 11, so 4 characters from 7 on are taken.
        serials.push_back(output.substr(7, output.find_first_of("\r\n") - 7));
    }
    // The edit starts from the copy written by an earlier call, if there is one, so holds lifted
    // for other cards stay lifted.
    std::lock_guard<std::mutex> lock(m_mutex);
    // An index line: status, expiry, revocation ("<date>,<reason>"), serial, file, subject.
    std::istringstream lines(ReadFileText(m_index.empty() ? TestPkiPath("ocsp/citizen-ca.index") : m_index));
    std::string line;
    std::string lifted;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        for (const std::string& serial : serials)
            if (fields.size() == 6 && fields[3] == serial) {
                // A valid entry has status V and an empty revocation field. The field is emptied,
                // not removed, so its tab remains and the serial number stays in the fourth
                // column.
                fields[0] = "V";
                fields[2].clear();
            }
        for (size_t i = 0; i < fields.size(); ++i)
            lifted += (i == 0 ? "" : "\t") + fields[i];
        lifted += "\n";
    }
    m_index = m_folder / "citizen-ca.index";
    WriteFileText(m_index, lifted);
    // Its attributes: several certificates of one holder are allowed.
    WriteFileText(m_index + ".attr", ReadFileText(TestPkiPath("ocsp/citizen-ca.index.attr")));
}

std::string UnreachableLoopbackUrl() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so bind picks a free one, and getsockname writes the chosen port back into
    // the address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("no loopback port");
    }
    // Bound but never listened on, then closed: connections to it are refused.
    close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// Port 0 lets the system choose, so the port must be read from the program's output. The
// constructor returns only once that line has come, so Url() can be used at once.
OpenSslOcspResponder::OpenSslOcspResponder()
    : m_program({"openssl", "ocsp", "-port", "0", "-index", TestPkiPath("ocsp/citizen-ca.index"), "-CA",
                 TestPkiPath("citizen-ca.pem"), "-rsigner", TestPkiPath("ocsp-responder.pem"), "-rkey",
                 TestPkiPath("keys/ocsp-responder.key.pem"), "-nmin", "5"}) {
    // "ACCEPT [::]:<port> PID=<pid>" once it listens.
    const std::string line = m_program.WaitForLine("ACCEPT");
    // In "ACCEPT [::]:41234 PID=77" the match is at 10; atoi starts two characters later and stops
    // at the space, giving 41234.
    const size_t colon = line.rfind("]:");
    if (colon == std::string::npos)
        throw std::runtime_error("openssl ocsp did not start: " + line);
    m_port = static_cast<unsigned short>(std::atoi(line.c_str() + colon + 2));
}

std::string OcspAnswer(const std::string& requestDer, const std::string& signer, const std::string& ca,
                       const std::string& index) {
    // Each call has its own folder, so answers made at the same time on different threads don't
    // mix their request and response files.
    TempFolder folder;
    WriteFileText(folder / "request.der", requestDer);
    const int status =
        RunProgram({"openssl", "ocsp", "-index", index.empty() ? TestPkiPath("ocsp/" + ca + ".index") : index, "-CA",
                    TestPkiPath(ca + ".pem"), "-rsigner", TestPkiPath(signer + ".pem"), "-rkey",
                    TestPkiPath("keys/" + signer + ".key.pem"), "-reqin", folder / "request.der", "-respout",
                    folder / "response.der"});
    if (status != 0)
        throw std::runtime_error("openssl ocsp failed");
    return ReadFileText(folder / "response.der");
}

std::string OcspRequestDer(OCSP_REQUEST* request) {
    unsigned char* der = nullptr;
    // With a null pointer passed in, OpenSSL allocates the buffer itself, which is why it is
    // released with OPENSSL_free after the copy.
    const int length = i2d_OCSP_REQUEST(request, &der);
    if (length < 0)
        throw std::runtime_error("cannot encode the OCSP request");
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

void UseManualProxy(unsigned short port, const std::wstring& user, const std::wstring& password) {
    using Velna::CConfig;
    // Only the manual fields are written; the address of a PAC file set earlier stays in the
    // settings.
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, L"127.0.0.1");
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, port);
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_USERNAME, user);
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PWD, password);
}

void UsePacProxy(LoopbackHttpServer& pacServer, unsigned short proxyPort) {
    using Velna::CConfig;
    // Clears host and port only: a user name and password set by UseManualProxy remain.
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_HOST, L"");
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PORT, 0);
    UsePacAnswer(pacServer, "PROXY 127.0.0.1:" + std::to_string(proxyPort));
}

void UsePacAnswer(LoopbackHttpServer& pacServer, const std::string& answer) {
    using Velna::CConfig;
    // The answer is pasted into a JavaScript string literal without escaping, so it must hold no
    // double quote or backslash.
    pacServer.Serve("/proxy.pac", 200, "application/x-ns-proxy-autoconfig",
                    "function FindProxyForURL(url, host) { return \"" + answer + "\"; }");
    CConfig::SetString(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_PROXY_PACFILE,
                       Velna::utilStringWiden(pacServer.Url("/proxy.pac")));
}

HttpResponse ForwardToOrigin(const HttpRequest& request) {
    // http://127.0.0.1:<port>/<path>
    const std::string prefix = "http://127.0.0.1:";
    // Any other host is refused with 502, so a test's proxy never connects beyond this machine.
    if (request.target.compare(0, prefix.size(), prefix) != 0)
        return HttpResponse{502, "text/plain", "only loopback origins"};
    const size_t slash = request.target.find('/', prefix.size());
    const int port = std::atoi(request.target.c_str() + prefix.size());
    const std::string path = slash == std::string::npos ? "/" : request.target.substr(slash);

    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<unsigned short>(port));
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        return HttpResponse{502, "text/plain", "no origin"};
    }
    std::string headers;
    size_t at = 0;
    while (at < request.headers.size()) {
        size_t end = request.headers.find("\r\n", at);
        if (end == std::string::npos)
            end = request.headers.size();
        const std::string line = request.headers.substr(at, end - at);
        // Proxy headers such as credentials are meant for this hop alone, and the connection
        // header is replaced below by one that asks for closing.
        if (line.compare(0, 6, "Proxy-") != 0 && line.compare(0, 11, "Connection:") != 0)
            headers += line + "\r\n";
        at = end + 2;
    }
    // HTTP/1.0 with "Connection: close" makes the origin mark the end of its answer by closing,
    // which the receiving loop depends on: it looks at no length.
    const std::string outgoing =
        request.method + " " + path + " HTTP/1.0\r\n" + headers + "Connection: close\r\n\r\n" + request.body;
    // Without MSG_NOSIGNAL, an origin that has already closed would end the test program with
    // SIGPIPE.
    send(fd, outgoing.data(), outgoing.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            answer.append(buffer, static_cast<size_t>(n));
    close(fd);

    const size_t headEnd = answer.find("\r\n\r\n");
    if (answer.compare(0, 5, "HTTP/") != 0 || headEnd == std::string::npos)
        return HttpResponse{502, "text/plain", "bad answer from the origin"};
    // The status follows the first space: "HTTP/1.0 200 OK" has it at 8, so atoi starts at 9 and
    // gives 200.
    HttpResponse response{std::atoi(answer.c_str() + answer.find(' ') + 1), "application/octet-stream",
                          answer.substr(headEnd + 4)};
    // A match beyond the head belongs to the body and is ignored. The type is the only origin
    // header handed back.
    const size_t type = answer.find("Content-Type: ");
    if (type != std::string::npos && type < headEnd)
        response.contentType = answer.substr(type + 14, answer.find("\r\n", type) - type - 14);
    return response;
}

}  // namespace JurnTest
