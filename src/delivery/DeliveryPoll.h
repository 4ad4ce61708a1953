#pragma once
// The delivery status poll of accepted messages, ten per provider call.
#include "gateway/PassContext.h"
#include <QString>

class DeliveryPoll {
public:
    explicit DeliveryPoll(PassContext& context) : c(context) { }
    void CheckDeliveryStatus();

private:
    PassContext& c;
};
