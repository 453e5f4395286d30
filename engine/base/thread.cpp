/*
 * Wraps a platform thread; its handle doubles as the running flag from Start until Join clears it.
 */
#include "engine/base/thread.h"

#include "engine/base/forbidden.h"

int Thread::Start(Routine routine, void* argument) {
    m_handle = plat::StartThread(routine, argument, &m_id);
    return m_handle ? 1 : 0;
}

int Thread::Join() {
    if (m_handle) {
        plat::JoinThread(m_handle, 100000);
        m_handle = nullptr;
    }
    return 1;
}
