// Which files of a PDF batch were signed. The SDK names each signed file after its input in the
// output folder ("name_signed.pdf", "name_1_signed.pdf" for the second input of that name, ...)
// and stops at the first file it cannot sign; the files signed before stay. The outputs' state
// is taken before the batch, and an input counts as signed when its output was written since.
// The names renamed into the folder are also watched from the start (inotify): a copy written
// counts even when it has gone since, with its folder say, by the time the batch ends.
#ifndef FASKO_GUI_GAPI_SIGNEDBATCHOUTPUTS_H
#define FASKO_GUI_GAPI_SIGNEDBATCHOUTPUTS_H

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class SignedBatchOutputs {
public:
    SignedBatchOutputs(const QList<QString>& inputs, const QString& outputFolder);
    ~SignedBatchOutputs();
    SignedBatchOutputs(const SignedBatchOutputs&) = delete;
    SignedBatchOutputs& operator=(const SignedBatchOutputs&) = delete;

    // The inputs whose signed file was written since construction, in batch order.
    QStringList signedInputs();
    // Of those inputs, the ones whose signed file is no longer in the folder (gone with a folder
    // that was removed and made again, say), in batch order.
    QStringList copiesGone(const QStringList& signedInputs) const;

private:
    // Takes the names the folder's watch saw renamed into it.
    void takeWrittenNames();

    struct tOutput {
        QString input;
        QString output;
        bool existed;
        QDateTime modified;
        qint64 inode;
    };
    QList<tOutput> m_outputs;
    int m_watch = -1;  // the inotify descriptor, -1 without a watch
    QSet<QString> m_written;
};

#endif
