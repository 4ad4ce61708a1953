#pragma once
// The database's lease as a pass sees it: whether this gateway may call the provider now, what
// a batch's marks are written under, and which marks an earlier holder left.
#include "data/SmsRows.h"
#include <QDateTime>
#include <optional>

class LeaseCheck {
public:
    virtual ~LeaseCheck() = default;
    // True while this gateway holds the lease and its own deadline for it has not passed
    // (checked right before each provider call); always true for a gateway that is the only
    // one on its database.
    [[nodiscard]] virtual bool MayCall() const = 0;
    // What the marks of a batch are written under; nullopt for the only gateway.
    [[nodiscard]] virtual std::optional<LeaseFence> Fence() const = 0;
    // A mark dated before this (the server's time) was written by an earlier holder, whose
    // request may still have been on its way: the provider's "never received" for it is
    // believed only InheritedMarkSettleSec() after the mark. Invalid for the only gateway.
    [[nodiscard]] virtual QDateTime HolderSince() const = 0;
    [[nodiscard]] virtual int InheritedMarkSettleSec() const = 0;
    // Renews the lease now (after a fence found it expired with nobody else holding it); true
    // when this gateway still may call.
    virtual bool Renew() = 0;
};
