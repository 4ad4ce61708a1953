#pragma once
// The delivery status poll of accepted messages, ten per provider call.
#include "gateway/PassContext.h"
#include <QString>

// The state code written for a delivery answer; -1 for an answer outside the known states.
int DeliveryStateCode(const QString& answer);

class DeliveryPoll {
public:
    explicit DeliveryPoll(PassContext& context) : c(context) { }
    void CheckDeliveryStatus();

private:
    PassContext& c;
};
