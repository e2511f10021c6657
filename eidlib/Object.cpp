// QUARN_Object: child ownership and the context check.
#include "eidlib/SdkInternal.h"

#include "applayer/card/AppLayer.h"
#include "applayer/card/ReaderContext.h"

namespace Velna {

QUARN_Object::QUARN_Object(const QUARN_SharedContext* context, void* impl)
    : m_delimpl(false),
      m_impl(impl),
      m_ulIndexExtAdd(0),
      m_context(context != nullptr ? new QUARN_SharedContext(*context) : new QUARN_SharedContext()) {}

QUARN_Object::~QUARN_Object() {
    deleteAllObjects();
    delete m_context;
}

void QUARN_Object::deleteAllObjects() {
    // Children first, each with its own children; the map is emptied before any is deleted, so a
    // child never finds its parent half torn down.
    std::map<unsigned long, QUARN_Object*> children;
    children.swap(m_objects);
    for (auto& entry : children)
        delete entry.second;
}

void QUARN_Object::verifyContext() {
    const QUARN_SharedContext& context = *m_context;
    // The application-layer reader context named by the record was freed with its generation, or
    // the SDK is ending. Objects the caller made carry no generation.
    if (context.epoch != 0 && context.epoch != sdk::CurrentEpoch())
        throw QUARN_ExReaderSetChanged();
    if (context.contextId == 0)
        return;
    const unsigned long current = CAppLayer::instance().getContextId(false);
    if (current != context.contextId && current == 0)
        throw QUARN_ExNoReader();
    if (context.reader != nullptr && context.cardId != 0) {
        // A card taken out or swapped since the last look is seen now, before any object of the
        // earlier card is used (the application layer frees them when it sees the change). The
        // reader is asked only when the card layer's watch counted a card event since that look:
        // reading data the SDK holds costs no round trip to the card service.
        context.reader->followCardEvents();
        const unsigned long cardId = context.reader->getCardId();
        if (cardId != context.cardId) {
            if (cardId != 0)
                throw QUARN_ExCardChanged();
            throw QUARN_ExNoCardPresent();
        }
    }
}

QUARN_Object* QUARN_Object::getObject(unsigned long key) {
    auto found = m_objects.find(key);
    return found != m_objects.end() ? found->second : nullptr;
}

void QUARN_Object::setObject(unsigned long key, QUARN_Object* child) {
    QUARN_Object*& slot = m_objects[key];
    if (slot != child)
        delete slot;
    slot = child;
}

void QUARN_Object::deleteObject(unsigned long key) {
    auto found = m_objects.find(key);
    if (found == m_objects.end())
        return;
    QUARN_Object* child = found->second;
    m_objects.erase(found);
    delete child;
}

void QUARN_Object::addObject(QUARN_Object* child) {
    m_objects[QUARN_ObjectAccess::COUNTED_KEYS + m_ulIndexExtAdd] = child;
    m_ulIndexExtAdd++;
}

QUARN_Object* QUARN_Object::getObjectByImpl(const void* impl) {
    for (auto& entry : m_objects) {
        if (entry.first >= QUARN_ObjectAccess::COUNTED_KEYS && entry.second->m_impl == impl)
            return entry.second;
    }
    return nullptr;
}

void QUARN_Object::detachObject() {
    auto found = m_objects.find(1);
    if (found == m_objects.end())
        throw QUARN_ExBadUsage();
    QUARN_Object* child = found->second;
    m_objects.erase(found);
    addObject(child);
}

}  // namespace Velna
