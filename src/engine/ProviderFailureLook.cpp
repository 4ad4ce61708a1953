/*
 * Keeps the operator's tray look and failure text in step with provider calls, passing every other
 * request through unchanged. CallEnded records a failure's cause and, on the first one while the
 * cycle's look is cycling, shows the yellow pair; SetTrayLook remembers the cycle's look and shows
 * yellow instead while a cause is held. The first success after a failure clears the cause and
 * shows the remembered look again.
 */
#include "engine/ProviderFailureLook.h"
#include "util/Log.h"

void ProviderFailureLook::CallEnded(const std::optional<QString>& cause)
{
    if (!cause) {
        // A success while nothing failed changes nothing; only the one that ends a failure
        // restores the remembered look.
        if (m_cause) {
            Log::Info(QStringLiteral("a provider call succeeded again"));
            end();
            m_op.SetTrayLook(m_look, m_cycling);
        }
        return;
    }
    const bool began = !m_cause;
    if (began)
        Log::Info(QStringLiteral("provider calls fail (%1): the tray shows the yellow pair until one succeeds").arg(*cause));
    // The cause is shown again only when its text changed, so repeated identical failures leave
    // the status bar alone.
    if (m_cause != cause)
        m_op.ShowFailureCause(*cause);
    m_cause = cause;
    // Not cycling means the look is a disconnected one, which the yellow pair must not replace.
    if (began && m_cycling)
        m_op.SetTrayLook(TrayLook::Yellow, true);
}

void ProviderFailureLook::SetTrayLook(TrayLook look, bool cycling)
{
    m_look = look;
    m_cycling = cycling;
    // Example: while failing, the cycle sets Normal cycling, so Yellow is shown and Normal is
    // remembered for the first success.
    if (m_cause && !cycling)
        end();
    m_op.SetTrayLook(m_cause ? TrayLook::Yellow : look, cycling);
}

void ProviderFailureLook::end()
{
    // Leaves the tray alone; each caller shows the right look itself.
    m_cause.reset();
    m_op.ShowFailureCause(QString());
}
