/*
 * Opens a transaction on IVRDB when connected, and commits it or rolls it back on destruction.
 */
#include "dispatch/BatchWrites.h"
#include "data/TDMMain.h"

BatchWrites::BatchWrites(TDMMain* dm) : m_dm(dm)
{
    m_open = m_dm->Connected() && m_dm->IVRDB.transaction();
}

BatchWrites::~BatchWrites()
{
    if (!m_open)
        return;
    if (!m_dm->IVRDB.commit())
        m_dm->IVRDB.rollback();
}
