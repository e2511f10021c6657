// The reader list, the reader the user chose, and the rule by which every card task finds its card.
#include "gapi/GAPI.h"

#include "eidlib.h"

#include <QDebug>

#include <mutex>

using namespace Velna;

void GAPI::keepReaderNames(QStringList names) {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    m_readerNames = std::move(names);
}

QStringList GAPI::readerNames() const {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    return m_readerNames;
}

QVariantList GAPI::getRetReaderList() {
    qDebug() << "AppController GAPI::getRetReaderList!";
    const QStringList names = readerNames();
    QVariantList list;
    for (const QString& name : names)
        list << name;
    int selected = m_selectedReaderIndex.load();
    if (selected != -1) {
        if (selected >= names.size()) {
            selected = names.size() - 1;
            m_selectedReaderIndex.store(selected);
        }
        emit signalSetReaderComboIndex(selected);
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
    const unsigned long count = static_cast<unsigned long>(readerNames().size());
    m_selectedReaderIndex.store(setReaderIndex < count ? static_cast<int>(setReaderIndex)
                                                       : static_cast<int>(count) - 1);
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
