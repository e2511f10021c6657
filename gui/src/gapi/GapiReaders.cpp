// The reader list, the reader the user chose, and the rule by which every card task finds its card.
#include "gapi/GAPI.h"

#include "eidlib.h"

#include <QDebug>

#include <mutex>

using namespace Velna;

// The list is swapped and the two records that refer to readers by name are pruned under one lock,
// so another thread cannot see the new list beside records not yet matched to it.
void GAPI::keepReaderNames(QStringList names) {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    m_readerNames = std::move(names);
    // A reader that has gone is in use no more: the events of the others would be left untold.
    if (!m_readerNames.contains(m_readerInUse))
        m_readerInUse.clear();
    // erase returns the iterator after the removed entry, so only the branch that keeps an entry
    // steps forward.
    for (auto reader = m_readersWithCard.begin(); reader != m_readersWithCard.end();) {
        if (m_readerNames.contains(*reader))
            ++reader;
        else
            reader = m_readersWithCard.erase(reader);
    }
}

// Keyed by name, not by index, so an entry still means the same reader after the list changes
// order. Repeating a report changes nothing.
void GAPI::noteCardPresence(const QString& reader, bool present) {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    if (present)
        m_readersWithCard.insert(reader);
    else
        m_readersWithCard.remove(reader);
}

void GAPI::useReader(const QString& reader) {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    m_readerInUse = reader;
}

void GAPI::forgetReaderInUse() {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    m_readerInUse.clear();
}

QString GAPI::readerInUse() const {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    return m_readerInUse;
}

// A choice by the user decides alone: with readers A and B and index 1, only B matters. An index
// of -1, or one past a list that has shrunk, falls through to the reader in use.
bool GAPI::concernsReaderInUse(const QString& reader) const {
    const int selected = m_selectedReaderIndex.load();
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    if (selected >= 0 && selected < m_readerNames.size())
        return m_readerNames.at(selected) == reader;
    // With A in use, an event from B counts only once A is not recorded as holding a card.
    return m_readerInUse.isEmpty() || m_readerInUse == reader || !m_readersWithCard.contains(m_readerInUse);
}

QStringList GAPI::readerNames() const {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    return m_readerNames;
}

QVariantList GAPI::getRetReaderList() {
    qDebug() << "GAPI::getRetReaderList";
    // Works on a copy, so the mutex is free when the signal below is emitted: a directly connected
    // slot that asks for the names would otherwise block on it.
    const QStringList names = readerNames();
    QVariantList list;
    for (const QString& name : names)
        list << name;
    int selected = m_selectedReaderIndex.load();
    if (selected != -1) {
        // An index past the end moves to the last reader: 2 with two names becomes 1. With no
        // names it becomes -1, which is no choice, and that -1 is still signalled.
        if (selected >= names.size()) {
            selected = names.size() - 1;
            m_selectedReaderIndex.store(selected);
        }
        emit signalSetReaderComboIndex(selected);
    }
    return list;
}

QVariantList GAPI::getReadersWithCard() {
    const std::lock_guard<std::mutex> lock(m_readerNamesMutex);
    QVariantList list;
    for (int i = 0; i < m_readerNames.size(); ++i) {
        // The index given is the position in the whole list, the numbering setReaderByUser takes:
        // cards in the first and third reader give 0 and 2, not 0 and 1.
        if (m_readersWithCard.contains(m_readerNames.at(i)))
            list << QVariantMap{{QStringLiteral("name"), m_readerNames.at(i)}, {QStringLiteral("index"), i}};
    }
    return list;
}

// No choice reads as 0 here, the same as choosing the first reader; returnReaderSelected tells
// them apart.
int GAPI::getReaderIndex() {
    const int selected = m_selectedReaderIndex.load();
    qDebug() << "GAPI::getReaderIndex" << selected;
    return selected == -1 ? 0 : selected;
}

void GAPI::setReaderByUser(ulong setReaderIndex) {
    qDebug() << "GAPI::setReaderByUser" << setReaderIndex;
    const QStringList names = readerNames();
    const unsigned long count = static_cast<unsigned long>(names.size());
    // Too large an index picks the last reader: 5 with three names gives 2. With no names the
    // result is -1, no choice.
    const int selected = setReaderIndex < count ? static_cast<int>(setReaderIndex) : static_cast<int>(count) - 1;
    m_selectedReaderIndex.store(selected);
    // The chosen reader is the one in use, also once a card put in it has ended the choice.
    if (selected >= 0)
        useReader(names.at(selected));
}

// Only the choice ends; the reader in use stays, so getCardInstance still prefers it while it
// holds a card.
void GAPI::resetReaderSelected() { m_selectedReaderIndex.store(-1); }

int GAPI::returnReaderSelected() { return m_selectedReaderIndex.load(); }

// Picks the user's chosen reader first, then the reader in use if it holds a card, then the only
// reader with a card. Each path that returns null has first told the reason through a signal, so a
// caller can simply stop.
QUARN_EIDCard* GAPI::getCardInstance() {
    try {
        QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
        const unsigned long count = readers.readerCount(false);
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance Card Reader count =  %ld",
                  static_cast<long>(count));
        if (count == 0) {
            tell(&GAPI::signalCardAccessError, static_cast<int>(NoReaderFound));
            return nullptr;
        }

        unsigned long withCard = 0;
        unsigned long lastWithCard = 0;
        // The reader in use while it holds a card: a card put in another reader meanwhile asks for
        // no choice.
        const QString inUse = readerInUse();
        long inUseWithCard = -1;
        for (unsigned long i = 0; i < count; i++) {
            const QString name = QString::fromLatin1(readers.getReaderName(i));
            // A reader that fails here is not counted and keeps its last recorded presence, while
            // the loop goes on to the others.
            try {
                const bool present = readers.getReaderByNum(i).isCardPresent();
                noteCardPresence(name, present);
                if (present) {
                    withCard++;
                    lastWithCard = i;
                    if (name == inUse)
                        inUseWithCard = static_cast<long>(i);
                }
            } catch (const QUARN_Exception& e) {
                QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Failed to check is Card Present 0x%08x\n",
                          static_cast<unsigned>(e.GetError()));
            }
        }

        QUARN_ReaderContext* reader = nullptr;
        unsigned long readerIndex = 0;
        const int selected = m_selectedReaderIndex.load();
        // With cards in readers 0 and 2 and reader 2 in use, 2 is taken without asking; with none
        // in use, the same two cards lead to signalReaderContext.
        if (selected == -1 && inUseWithCard >= 0) {
            readerIndex = static_cast<unsigned long>(inUseWithCard);
            reader = &readers.getReaderByNum(readerIndex);
        } else if (selected == -1) {
            if (withCard == 0) {
                tell(&GAPI::signalCardAccessError, static_cast<int>(NoCardFound));
                return nullptr;
            }
            if (withCard > 1) {
                qDebug() << "Card Reader was not previously selected. Ask user to select card";
                QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui",
                          "Card Reader was not previously selected. Ask user to select card");
                tell(&GAPI::signalReaderContext);
                return nullptr;
            }
            readerIndex = lastWithCard;
            reader = &readers.getReaderByNum(readerIndex);
            const int type = reader->getCardType();
            qDebug() << "Card Reader was not previously selected CardType:" << type;
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Card Reader was not previously selected CardType: %d", type);
        } else {
            // The choice holds even if only another reader has a card; the counts from the loop
            // play no part here.
            readerIndex = static_cast<unsigned long>(selected);
            reader = &readers.getReaderByNum(readerIndex);
            const int type = reader->getCardType();
            qDebug() << "Card Reader was previously selected CardType:" << type;
            QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "Card Reader was previously selected CardType: %d", type);
        }

        const QUARN_CardType type = reader->getCardType();
        if (type == QUARN_CARDTYPE_VOB || type == QUARN_CARDTYPE_KAL) {
            QUARN_EIDCard* card = &reader->getEIDCard();
            // Only a lookup with no reader in use makes one: while the reader in use is empty, the
            // card read elsewhere does not become the pages' card until its reader says so.
            if (inUse.isEmpty())
                useReader(QString::fromLatin1(readers.getReaderName(readerIndex)));
            return card;
        }
        // Dropping the choice lets the next lookup search all readers again instead of returning
        // to this card.
        m_selectedReaderIndex.store(-1);
        tell(&GAPI::signalCardAccessError, static_cast<int>(CardUnknownError));
        return nullptr;
    } catch (const QUARN_Exception& e) {
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "loadCardData failed with error code 0x%08x",
                  static_cast<unsigned>(e.GetError()));
        // The pointer form of dynamic_cast gives null for other exceptions instead of throwing.
        // Here the user's choice is kept, so the next lookup tries the same reader.
        const bool noCard = dynamic_cast<const QUARN_ExNoCardPresent*>(&e) != nullptr;
        tell(&GAPI::signalCardAccessError, noCard ? NoCardFound : CardUnknownError);
        return nullptr;
    }
}
