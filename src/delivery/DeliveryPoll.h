#pragma once
// The delivery status poll of accepted messages, ten per provider call.
#include "gateway/PassContext.h"
#include <QString>

class DeliveryPoll {
public:
    explicit DeliveryPoll(PassContext& context) : c(context) { }
    [[nodiscard]] PassEnd CheckDeliveryStatus();

private:
    PassContext& c;
};
