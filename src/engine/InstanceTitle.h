#pragma once
// The title under which a gateway claims its single instance, and the name the window shows
// in the desktop: the window program and the service program share it, so only one gateway
// runs for a user.
#include <QString>

inline QString GatewayTitle()
{
    return QStringLiteral("سامیلو");
}
