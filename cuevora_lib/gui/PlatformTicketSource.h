// A gaming platform's authentication tickets, with which the embedded browser logs the player in
// on the web site. Nothing in the game supplies one: a browser without a source never polls.
#pragma once

#include <functional>
#include <string>

class PlatformTicketSource {
public:
    virtual ~PlatformTicketSource() = default;
    /// 0 waiting for a ticket, 1 a ticket is ready in `ticket`, anything else: the request failed.
    virtual int state() = 0;
    /// Asks for a new ticket; `done` is called when the request has ended.
    virtual void requestTicket(std::function<void()> done) = 0;
    /// Milliseconds since the pending request began.
    virtual unsigned int elapsedMs() = 0;
    /// The ticket has been used: the source starts over.
    virtual void consumeTicket() = 0;

    /// The ready ticket (UTF-8).
    std::string ticket;
};
