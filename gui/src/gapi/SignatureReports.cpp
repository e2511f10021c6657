/*
 * Gathers what one signature's task reports on its thread and posts it to GAPI as one bundle when
 * the object ends. A thread-local pointer leads to the innermost object, and each object puts back
 * the one before it.
 */
#include "gapi/SignatureReports.h"

#include "gapi/GAPI.h"

#include <QVariantMap>

namespace {
thread_local SignatureReports* t_reports = nullptr;
}

SignatureReports::SignatureReports(GAPI& gapi, int signature)
    : m_gapi(gapi), m_signature(signature), m_outer(t_reports) {
    t_reports = this;
}

SignatureReports::~SignatureReports() {
    t_reports = m_outer;
    const QVariantMap end{{QStringLiteral("report"), QString::fromLatin1(m_report)},
                          {QStringLiteral("value"), m_value},
                          {QStringLiteral("signed"), m_signed}};
    // Told behind every signal the task emitted itself.
    m_gapi.postSignatureEnd({m_signature, std::move(m_emits), end});
}

SignatureReports* SignatureReports::ofThisThread() { return t_reports; }

void SignatureReports::keep(const QByteArray& signal, const QVariantList& values, std::function<void()> call) {
    if (signal == "signalPdfBatchSigned") {
        m_signed = values.value(0).toStringList();
    } else {
        m_report = signal;
        // Several values stay together as a list; a single one is stored bare, and with none
        // value(0) gives an invalid QVariant.
        m_value = values.size() > 1 ? QVariant(values) : values.value(0);
    }
    m_emits.emplace_back(signal, std::move(call));
}
