// What a signature's task tells the interface, kept until the task ends and then told at once on
// the GUI thread (GAPI::tellSignatureEnd): there GAPI knows whether the page that started the
// signature is still shown. Only that page takes the signature's reports; once the person has left
// it, the page shown does not hear the signature's card errors as its own, and the signature's end
// (signalSignatureEnded) says how it ended, whatever the other pages' work reports meanwhile.
//
// A signature's task holds one on its stack; the reports it makes on that thread while it lives
// are kept (GAPI::tell), and its end goes out however the task ends: with a report, with none (a
// non-SDK exception), or after a reader choice was asked for.
#ifndef FASKO_GUI_GAPI_SIGNATUREREPORTS_H
#define FASKO_GUI_GAPI_SIGNATUREREPORTS_H

#include <QByteArray>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <utility>
#include <vector>

class GAPI;

class SignatureReports {
public:
    SignatureReports(GAPI& gapi, int signature);
    // Hands the reports and the signature's end to the GUI thread.
    ~SignatureReports();
    SignatureReports(const SignatureReports&) = delete;
    SignatureReports& operator=(const SignatureReports&) = delete;

    // The signature's reports of this thread, or null outside a signature's task.
    static SignatureReports* ofThisThread();

    // A report: the signal's name, its values and the call that emits it.
    void keep(const QByteArray& signal, const QVariantList& values, std::function<void()> call);

private:
    GAPI& m_gapi;
    int m_signature;
    SignatureReports* m_outer;
    // The reports' signals and the calls that emit them, in order.
    std::vector<std::pair<QByteArray, std::function<void()>>> m_emits;
    // The last report other than the list of a batch's signed files ("" when none), its value (its
    // values as a list when it has several), and that list.
    QByteArray m_report;
    QVariant m_value;
    QStringList m_signed;
};

#endif
