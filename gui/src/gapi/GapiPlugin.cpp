// GAPI's binding to the identity service plug-in: loading the library, the two tasks that call its
// entry points on the thread pool, and the plug-in's callbacks turned into GAPI's signals.
//
// The plug-in's callbacks are plain functions without a context argument: they reach GAPI through
// the process-wide pointer that loadPlugin sets, and only emit signals, which Qt queues to the GUI
// thread. The plug-in calls them on the task's own thread before its entry point returns.
#include "gapi/GapiPlugin.h"

#include "gapi/GAPI.h"
#include "gapi/GapiQueuedCall.h"
#include "gapi/ProxyOfRequests.h"

#include "IdentityServicePlugin.h"
#include "eidlib.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTextCodec>

#include <atomic>
#include <mutex>

using namespace Velna;

namespace gapi_plugin {

int ActivationErrorOf(int pluginCode) {
    switch (pluginCode) {
    case PLUGIN_ERR_INTERNET:
        return GAPI::InternetError;
    case PLUGIN_ERR_SERVER_CERT:
        return GAPI::ServerCertError;
    case PLUGIN_ERR_SERVER:
        return GAPI::ServerError;
    case PLUGIN_ERR_TIMEOUT:
        return GAPI::PluginTimeout;
    case PLUGIN_ERR_USER_CANCELED:
        return GAPI::UserCanceled;
    case PLUGIN_ERR_CARD_ACCESS:
        return GAPI::CardAccessError;
    case PLUGIN_ERR_CARD_COMM:
        return GAPI::CardCommError;
    case PLUGIN_ERR_PROXY:
        return GAPI::ProxyError;
    case PLUGIN_ERR_NO_CLIENT_CREDENTIAL:
        return GAPI::NoClientCredential;
    default:
        return pluginCode;
    }
}

int AttributesErrorOf(int pluginCode) {
    return pluginCode == PLUGIN_ERR_NO_CARD_HOLDER_DATA ? GAPI::NoCardHolderData : ActivationErrorOf(pluginCode);
}

QString ShownAnswerText(const std::string& body) {
    // No UTF-8 character takes more than 4 bytes; a longer body is never shown.
    if (body.size() > static_cast<size_t>(4 * MAX_SHOWN_ANSWER))
        return QString();
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString decoded =
        QTextCodec::codecForName("UTF-8")->toUnicode(body.data(), static_cast<int>(body.size()), &state);
    if (state.invalidChars != 0)
        return QString();
    const QString text = decoded.simplified();
    if (text.size() > MAX_SHOWN_ANSWER)
        return QString();
    for (const QChar c : text) {
        if (!c.isPrint() && c != QLatin1Char(' '))
            return QString();
    }
    return text;
}

QString PluginBaseNameInProgramFolder() {
    // The program's own file, whatever the working folder and however it was started.
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QDir(QFileInfo(program).absolutePath()).filePath(QStringLiteral(JURN_PLUGIN_LIBRARY_NAME));
}

}  // namespace gapi_plugin

namespace {

// The GAPI that the plug-in's callbacks reach.
std::atomic<GAPI*> g_gapi{nullptr};
// What the attribute error callback asks of the service's error answer; null when the plug-in
// does not tell.
std::atomic<ServiceErrorAnswerFunction> g_errorAnswer{nullptr};
// What the attribute error callback asks of the proxy that the failed requests went through; null
// when the plug-in does not tell, and no proxy is then named.
std::atomic<ServiceErrorProxyFunction> g_errorProxy{nullptr};
// What it asks of that proxy's refusal of the tunnel; null when the plug-in does not tell.
std::atomic<ServiceErrorProxyRefusalFunction> g_errorProxyRefusal{nullptr};

void ActivationSucceeded() {
    qDebug() << "Activation success returned by plugin!";
    QUARN_LOG(QUARN_LOG_LEVEL_CRITICAL, "eidgui", "Certificate activation success.");
    if (GAPI* gapi = g_gapi.load())
        emit gapi->signalCertActivationSuccess();
}

void ActivationFailed(int errorCode) {
    qDebug() << "Activation Error callback : " << errorCode;
    GAPI* gapi = g_gapi.load();
    if (gapi == nullptr) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "ActivateCertificate", "gapiPointer is NULL");
        return;
    }
    emit gapi->signalCertActivationFail(gapi_plugin::ActivationErrorOf(errorCode));
    QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "ActivateCertificate", "Error Code: %d", errorCode);
}

// The proxy that the failed query's requests took, as the plug-in tells it: the settings or a PAC
// file asked again might name another one, and a PAC file that does not answer would make the
// person wait for it a second time.
QVariantMap ProxyOfTheFailedQuery() {
    const ServiceErrorProxyFunction asked = g_errorProxy.load();
    std::string host;
    long port = 0;
    bool fromPac = false;
    if (asked == nullptr || !asked(&host, &port, &fromPac))
        return QVariantMap();
    QVariantMap named = gapi_proxy::NamedProxy(host, port, fromPac);
    const ServiceErrorProxyRefusalFunction refusal = g_errorProxyRefusal.load();
    const int status = refusal != nullptr ? refusal() : 0;
    if (!named.isEmpty() && status != 0)
        named["proxyRefusal"] = status;
    return named;
}

// The map belongs to the plug-in and is read only during this call.
void AttributesReceived(std::map<std::string, std::string>* attributes) {
    qDebug() << "C++: GAPI::doGetHOXANAttributes: getCardHolderHOXNAService return with success";
    QVariantMap values;
    if (attributes != nullptr) {
        for (const auto& attribute : *attributes)
            values.insert(QString::fromStdString(attribute.first), QString::fromStdString(attribute.second));
    }
    if (GAPI* gapi = g_gapi.load())
        emit gapi->signalGetHOXANAttributesFinishedSuccess(values);
}

void AttributesFailed(int errorCode) {
    qDebug() << "C++: GAPI::doGetHOXANAttributes: getCardHolderHOXNAService return with error code: " << errorCode;
    QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui",
              "GAPI::doGetHOXANAttributes: plugin function returned with error code: %d", errorCode);
    GAPI* gapi = g_gapi.load();
    if (gapi == nullptr) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "doGetHOXANAttributes", "gapiPointer is NULL");
        return;
    }
    int httpStatus = 0;
    std::string body;
    if (ServiceErrorAnswerFunction answer = g_errorAnswer.load())
        httpStatus = answer(&body);
    if (httpStatus != 0)
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "doGetHOXANAttributes", "The service answered with HTTP status %d",
                  httpStatus);
    const int error = gapi_plugin::AttributesErrorOf(errorCode);
    const QVariantMap proxy =
        error == GAPI::ProxyError || error == GAPI::InternetError ? ProxyOfTheFailedQuery() : QVariantMap();
    emit gapi->signalGetHOXANAttributesFinishedError(
        error, httpStatus, httpStatus != 0 ? gapi_plugin::ShownAnswerText(body) : QString(), proxy);
    QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "doGetHOXANAttributes", "Error Code: %d", errorCode);
}

// Resolves one entry point and says how it went; null when the library lacks it.
void* Resolve(QLibrary& library, const char* name) {
    void* entry = reinterpret_cast<void*>(library.resolve(name));
    if (entry != nullptr) {
        qDebug() << "Resolved symbol for" << name << "with success";
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, name, "Successfully resolved symbol for %s", name);
    } else {
        qDebug() << "Failed to resolve symbol for" << name;
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, name, "Failed to resolve symbol for %s", name);
    }
    return entry;
}

bool AuthPinHasNoTriesLeft(QUARN_EIDCard& card) {
    return card.getPins().getPinByPinRef(QUARN_Pin::AUTH_PIN).getTriesLeft() == 0;
}

}  // namespace

void GAPI::loadPlugin() {
    qDebug() << "GAPI::loadPlugin()";
    // Never unloaded: the entry points stay valid until the process ends.
    QLibrary library(gapi_plugin::PluginBaseNameInProgramFolder());
    const bool loaded = library.load();
    void* activate = nullptr;
    void* attributes = nullptr;
    if (loaded) {
        qDebug() << "GAPI::loadPlugin() - Plugin was loaded with success!";
        if (g_gapi.exchange(this) != this) {
            // A GAPI that is gone is never reached: its tasks have ended by then.
            connect(this, &QObject::destroyed, [self = this] {
                GAPI* expected = self;
                g_gapi.compare_exchange_strong(expected, nullptr);
            });
        }
        activate = Resolve(library, "ActivateCertificate");
        attributes = Resolve(library, "startGetCardHolderHOXANService");
        // Optional: a plug-in without it reports its errors by their codes alone.
        g_errorAnswer = reinterpret_cast<ServiceErrorAnswerFunction>(library.resolve("ServiceErrorAnswer"));
        g_errorProxy = reinterpret_cast<ServiceErrorProxyFunction>(library.resolve("ServiceErrorProxy"));
        g_errorProxyRefusal =
            reinterpret_cast<ServiceErrorProxyRefusalFunction>(library.resolve("ServiceErrorProxyRefusal"));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pluginLoaded = loaded;
        m_activateCertificateEntry = activate;
        m_attributesEntry = attributes;
    }
    if (!loaded) {
        qDebug() << "GAPI::loadPlugin() - Failed to load jurn-nonfree-plugin plugin!" << library.errorString();
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "ActivateCertificate", "Failed to load jurn-nonfree-plugin plugin");
        emit signalPluginNotLoadedError();
    }
}

bool GAPI::isPluginLoaded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pluginLoaded;
}

void GAPI::startActivateCertificate(int certType) {
    runTask([this, certType] { activateCertificate(certType); });
}

void GAPI::getHOXANAttributes() {
    // One query at a time: each asks the card's PIN and the service. A call made while one runs
    // (its answer on its way, say) is answered by a query of its own once that one has ended.
    if (m_attributesQueryRunning) {
        qDebug() << "GAPI::getHOXANAttributes: a query runs already; this one follows it";
        m_attributesQueryAgain = true;
        return;
    }
    const bool started = runTask([this] {
        // Its end follows its answer through the GUI thread's queue, whichever way the task ends.
        struct EndReport {
            GAPI* gapi;
            ~EndReport() { GAPI_QUEUE_CALL(gapi, attributesQueryEnded); }
        } end{this};
        doGetHOXANAttributes();
    });
    if (started) {
        m_attributesQueryRunning = true;
        emit signalAttributesQueryRunningChanged();
    }
}

void GAPI::attributesQueryEnded() {
    m_attributesQueryRunning = false;
    if (m_attributesQueryAgain) {
        m_attributesQueryAgain = false;
        getHOXANAttributes();
        if (m_attributesQueryRunning)
            return;
    }
    emit signalAttributesQueryRunningChanged();
}

void GAPI::activateCertificate(int certType) {
    int kind = 0;
    if (certType == 0) {
        qDebug() << "activateCertificate() called for AUTH certificate";
        kind = 0;
    } else if (certType == 1) {
        qDebug() << "activateCertificate() called for SIGN certificate";
        kind = 1;
    } else {
        emit signalCertActivationFail(SelectedWrongCert);
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "ActivateCertificate", "Selected Wrong Cert");
        return;
    }
    bool loaded = false;
    ActivateCertificateFunction activate = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        loaded = m_pluginLoaded;
        activate = reinterpret_cast<ActivateCertificateFunction>(m_activateCertificateEntry);
    }
    if (!loaded) {
        qDebug() << "GAPI::activateCertificate() - plugin was not loaded!";
        emit signalCertActivationFail(PluginFailed);
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "ActivateCertificate", "plugin was not loaded!");
        return;
    }
    if (activate == nullptr) {
        qDebug() << "Failed to resolve symbol for ActivateCertificate";
        emit signalCertActivationFail(PluginFailed);
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "ActivateCertificate", "Failed to resolve symbol for ActivateCertificate");
        return;
    }
    withCardErrors([&] {
        QUARN_EIDCard& card = QUARN_ReaderSet::instance().getReader().getEIDCard();
        card.doSODCheck(true);
        if (AuthPinHasNoTriesLeft(card)) {
            qDebug() << "WARNING: Auth PIN blocked!" << 0;
            emit signalCertActivationFail(AuthPinBlocked);
            return;
        }
        qDebug() << "Starting Activate Certificate";
        activate(kind, &card, ActivationSucceeded, ActivationFailed);
    });
}

void GAPI::doGetHOXANAttributes() {
    StartGetCardHolderHOXANServiceFunction attributes = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        attributes = reinterpret_cast<StartGetCardHolderHOXANServiceFunction>(m_attributesEntry);
    }
    withCardErrors([&] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        if (attributes == nullptr) {
            qDebug() << "C++: GAPI::doGetHOXANAttributes: Could not call plugin function "
                        "startGetCardHolderHOXANService";
            QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui",
                      "GAPI::doGetHOXANAttributes: Could not call plugin function startGetCardHolderHOXANService");
            return;
        }
        if (AuthPinHasNoTriesLeft(*card)) {
            qDebug() << "WARNING: Auth PIN blocked!";
            emit signalGetHOXANAttributesFinishedError(AuthPinBlocked, 0, QString(), QVariantMap());
            return;
        }
        attributes(card->getID().getCivilianIdNumber(), AttributesReceived, AttributesFailed);
    });
}
