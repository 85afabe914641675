// The close requests of the main window that the browsers' life-span posts, counted by the tests.
#pragma once

#include "platform/WindowMessages.h"

namespace cuevora::test {

/// The close requests waiting in the main window's queue; the queue is emptied (other messages
/// are dropped).
inline int closeRequests() {
    int requests = 0;
    platform::WindowMessage message;
    while (platform::pollWindowMessage(message)) requests += message.kind == platform::MessageKind::Close;
    return requests;
}

}  // namespace cuevora::test
