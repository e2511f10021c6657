// The task model and the mapping of SDK exceptions to signals that every card task shares (told
// through tell: a signature's task keeps them for its end).
#include "gapi/CardTaskTracker.h"
#include "gapi/GAPI.h"
#include "gapi/ReaderWorker.h"

#include "common/ThreadHandOff.h"
#include "eidErrors.h"
#include "eidlib.h"

#include <QDebug>
#include <QThreadPool>

#include <openssl/crypto.h>

#include <cstdint>
#include <memory>
#include <shared_mutex>

using namespace Velna;

namespace {

// Ends the task's record on every path out of the task. First it frees what OpenSSL keeps for the
// thread (its error queue, its random generators), which the SDK's work filled: the pool's threads
// are detached, so one that ends as the program ends can do so after OpenSSL's own clean-up at exit,
// which then no longer frees a thread's state, and the state is lost. OpenSSL builds it again when
// the thread's next task needs it.
class TaskEnd {
public:
    explicit TaskEnd(CardTaskTracker& tracker) : m_tracker(tracker) {}
    ~TaskEnd() {
        OPENSSL_thread_stop();
        m_tracker.end();
    }
    TaskEnd(const TaskEnd&) = delete;
    TaskEnd& operator=(const TaskEnd&) = delete;

private:
    CardTaskTracker& m_tracker;
};

// A card task as the pool runs it. The function handed to the pool keeps it on the heap (it is too
// large to sit inside the function) and is moved, never copied, on its way to the pool thread, so
// the task's own address marks the hand-over, which the pool thread knows before it reads any of
// the task.
class CardTask {
public:
    CardTask(CardTaskTracker& tracker, std::function<void()> work) : m_tracker(&tracker), m_work(std::move(work)) {}

    void operator()() {
        HandOffReceived(this);
        TaskEnd end(*m_tracker);
        try {
            const std::shared_lock<std::shared_mutex> readers(m_tracker->readerGate);
            m_work();
        } catch (const std::exception& e) {
            // Not an SDK failure: the task ends without a signal, as the interface expects.
            qDebug() << "GAPI task ended with" << e.what();
        } catch (...) {
            // The pool would end the program with it.
            qDebug() << "GAPI task ended with an exception";
        }
    }

private:
    CardTaskTracker* m_tracker;
    std::function<void()> m_work;
};

}  // namespace

bool GAPI::runTask(std::function<void()> work) {
    // The end's last wait delivers the results of the tasks it waited for, and the interface's
    // handlers of those may ask for more card work. A task begun then would outlive that wait: it
    // would use the SDK while it is released, and its signals would reach the interface after GAPI
    // has gone.
    if (m_quitting) {
        qDebug() << "GAPI: the program is ending; no card task starts";
        return false;
    }
    m_tasks->begin();
    std::function<void()> task = CardTask(*m_tasks, std::move(work));
    HandOffSent(task.target<CardTask>());
    QThreadPool::globalInstance()->start(std::move(task));
    return true;
}

void GAPI::postReaderJob(std::function<void()> job) {
    CardTaskTracker* tracker = m_tasks.get();
    m_readerWorker->post([tracker, job = std::move(job)] {
        const std::unique_lock<std::shared_mutex> readers(tracker->readerGate);
        job();
    });
}

bool GAPI::withCardErrors(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const QUARN_ExNoReader&) {
        qDebug() << "No card reader found !";
        tell(&GAPI::signalCardAccessError, static_cast<int>(NoReaderFound));
    } catch (const QUARN_ExNoCardPresent&) {
        // The card lookup reports an empty reader itself: a card missing here was found and has
        // left its reader since, while the work ran.
        qDebug() << "The card was removed during the operation.";
        tell(&GAPI::signalCardAccessError, static_cast<int>(CardRemoved));
    } catch (const QUARN_ExCardChanged&) {
        // The card this task started with left its reader (or another took its place): the task
        // ends as the card lookup does when it meets a changed card.
        qDebug() << "The card changed during the operation.";
        tell(&GAPI::signalCardAccessError, static_cast<int>(CardUnknownError));
    } catch (const QUARN_ExReaderSetChanged&) {
        qDebug() << "The reader set changed during the operation.";
        tell(&GAPI::signalCardAccessError, static_cast<int>(CardUnknownError));
    } catch (const QUARN_Exception& e) {
        emitErrorFor(e);
    }
    return false;
}

void GAPI::emitErrorFor(const QUARN_Exception& e) {
    const long error = e.GetError();
    const uint32_t code = static_cast<uint32_t>(error);
    if (error == COMPAT_ERR_PIN_CODE_INCORRECT) {
        tell(&GAPI::signalActivateCardError, static_cast<int>(CardActivatePinIncorrect));
    } else if (error == COMPAT_ERR_PIN_CODE_BLOCKED) {
        tell(&GAPI::signalActivateCardError, static_cast<int>(CardActivatePinBlocked));
    } else if (code == 0xE1D00204u) {
        tell(&GAPI::signalCardAccessError, static_cast<int>(PinBlocked));
    } else if (code == 0xE1D0021Au) {
        tell(&GAPI::signalCardAccessError, static_cast<int>(CardUserPinCancel));
    } else if (code == 0xE1D0021Bu) {
        tell(&GAPI::signalCardAccessError, static_cast<int>(CardPinTimeout));
    } else if (code == 0xE1D0021Cu) {
        // The PIN pad's answers 64 02 and 64 03: the card saw no command, the tries are unchanged.
        tell(&GAPI::signalCardAccessError, static_cast<int>(PinConfirmationDiffers));
    } else if (code == 0xE1D0021Du) {
        tell(&GAPI::signalCardAccessError, static_cast<int>(PinWrongLength));
    } else if (code == 0xE1D00207u) {
        // The card answered that it does not allow the command now (69 85, say).
        tell(&GAPI::signalCardAccessError, static_cast<int>(CardRefused));
    } else if (code == 0xE1D00221u) {
        tell(&GAPI::signalPdfSignFail, static_cast<int>(SignFilePermissionFailed));
    } else if (VELNA_IS_SOD_ERROR(code)) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "SOD exception! Error code (see strings in eidErrors): %08lx",
                  static_cast<unsigned long>(code));
        tell(&GAPI::signalCardAccessError, static_cast<int>(SodCardReadError));
    } else if (code == 0xE1D01E01u) {
        // The signature was written; only its time-stamp failed.
        tell(&GAPI::signalPdfSignSucess, static_cast<int>(SignMessageTimestampFailed));
    } else if (code == 0xE1D01E06u) {
        tell(&GAPI::signalPdfSignFail, static_cast<int>(PDFFileUnsupported));
    } else if (code == 0xE1D01E08u) {
        tell(&GAPI::signalPdfSignFail, static_cast<int>(PDFSealDoesNotFit));
    } else {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui",
                  "Generic eidlib exception! Error code (see strings in eidErrors): %08lx",
                  static_cast<unsigned long>(code));
        tell(&GAPI::signalGenericError, QString("%1\n").arg(code));
    }
}

void GAPI::reportNotAvailable(const char* operation) {
    qDebug() << "GAPI:" << operation << "is not available in this build";
    withCardErrors([] { throw QUARN_ExCmdNotSupported(); });
}
