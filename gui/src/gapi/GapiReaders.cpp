// The reader list, the reader the user chose, and the rule by which every card task finds its card.
#include "gapi/CardTaskTracker.h"
#include "gapi/GAPI.h"

#include "eidlib.h"

#include <QDebug>

#include <shared_mutex>

using namespace Velna;

QVariantList GAPI::getRetReaderList() {
    qDebug() << "AppController GAPI::getRetReaderList!";
    QVariantList list;
    // The names belong to the SDK's reader list, which a reader-set job may release meanwhile.
    const std::shared_lock<std::shared_mutex> gate(m_tasks->readerGate);
    try {
        QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
        const char* const* names = readers.readerList(false);
        const unsigned long count = readers.readerCount(false);
        for (unsigned long i = 0; i < count && names != nullptr && names[i] != nullptr; i++)
            list << QString::fromUtf8(names[i]);
        int selected = m_selectedReaderIndex.load();
        if (selected != -1) {
            if (static_cast<unsigned long>(selected) >= count) {
                selected = static_cast<int>(count) - 1;
                m_selectedReaderIndex.store(selected);
            }
            emit signalSetReaderComboIndex(selected);
        }
    } catch (const QUARN_Exception&) {
        qDebug() << "Error getRetReaderList!";
    }
    return list;
}

int GAPI::getReaderIndex() {
    const int selected = m_selectedReaderIndex.load();
    qDebug() << "AppController GAPI::geReaderIndex!" << selected;
    return selected == -1 ? 0 : selected;
}

void GAPI::setReaderByUser(ulong setReaderIndex) {
    qDebug() << "AppController GAPI::setReader!" << setReaderIndex;
    try {
        const unsigned long count = QUARN_ReaderSet::instance().readerCount(false);
        m_selectedReaderIndex.store(setReaderIndex < count ? static_cast<int>(setReaderIndex)
                                                           : static_cast<int>(count) - 1);
    } catch (const QUARN_Exception& e) {
        qDebug() << "setReaderByUser failed" << Qt::hex << e.GetError();
        m_selectedReaderIndex.store(-1);
    }
}

void GAPI::resetReaderSelected() { m_selectedReaderIndex.store(-1); }

int GAPI::returnReaderSelected() { return m_selectedReaderIndex.load(); }

QUARN_EIDCard* GAPI::getCardInstance() {
    try {
        QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
        const unsigned long count = readers.readerCount(false);
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance Card Reader count =  %ld",
                  static_cast<long>(count));
        if (count == 0) {
            emit signalCardAccessError(NoReaderFound);
            return nullptr;
        }

        unsigned long withCard = 0;
        unsigned long lastWithCard = 0;
        for (unsigned long i = 0; i < count; i++) {
            try {
                if (readers.getReaderByNum(i).isCardPresent()) {
                    withCard++;
                    lastWithCard = i;
                }
            } catch (const QUARN_Exception& e) {
                QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Failed to check is Card Present 0x%08x\n",
                          static_cast<unsigned>(e.GetError()));
            }
        }

        QUARN_ReaderContext* reader = nullptr;
        const int selected = m_selectedReaderIndex.load();
        if (selected == -1) {
            if (withCard == 0) {
                emit signalCardAccessError(NoCardFound);
                return nullptr;
            }
            if (withCard > 1) {
                qDebug() << "Card Reader was not previously selected. Ask user to select card";
                QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui",
                          "Card Reader was not previously selected. Ask user to select card");
                emit signalReaderContext();
                return nullptr;
            }
            reader = &readers.getReaderByNum(lastWithCard);
            const int type = reader->getCardType();
            qDebug() << "Card Reader was not previously selected CardType:" << type;
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Card Reader was not previously selected CardType: %d", type);
        } else {
            reader = &readers.getReaderByNum(static_cast<unsigned long>(selected));
            const int type = reader->getCardType();
            qDebug() << "Card Reader was previously selected CardType:" << type;
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Card Reader was previously selected CardType: %d", type);
        }

        const QUARN_CardType type = reader->getCardType();
        if (type == QUARN_CARDTYPE_VOB || type == QUARN_CARDTYPE_KAL)
            return &reader->getEIDCard();
        m_selectedReaderIndex.store(-1);
        emit signalCardAccessError(CardUnknownError);
        return nullptr;
    } catch (const QUARN_Exception& e) {
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "loadCardData failed with error code 0x%08x",
                  static_cast<unsigned>(e.GetError()));
        const bool noCard = dynamic_cast<const QUARN_ExNoCardPresent*>(&e) != nullptr;
        emit signalCardAccessError(noCard ? NoCardFound : CardUnknownError);
        return nullptr;
    }
}
