#pragma once
// Window messages between processes (WM_USER+n with WParam and LParam) and the pumping of pending
// events that lets a playing macro see its abort and pause messages. GUI thread only, except
// postMessage, which any thread and any process may call.

#include "platform/win_types.h"

#include <chrono>
#include <functional>
#include <memory>

namespace vx::platform {

using MessageHandler = std::function<void(std::uint32_t message, WParam wParam, LParam lParam)>;

// A never-shown window that receives posted messages while it lives.
class MessageWindow {
public:
    virtual ~MessageWindow() = default;
    virtual WindowHandle handle() const = 0;
};

class MessageQueue {
public:
    virtual ~MessageQueue() = default;
    // PostMessage: false when the target does not exist.
    virtual bool postMessage(WindowHandle target, std::uint32_t message, WParam wParam, LParam lParam) = 0;
    // Application.ProcessMessages: handles everything pending (posted messages, timers, paint) once.
    virtual void processMessages() = 0;
    // Handles what is pending, then sleeps until a message or another event arrives or the monotonic
    // clock reaches the deadline, and handles what arrived: a wait that costs nothing while nothing
    // happens. It may return early, never much later than the deadline.
    virtual void waitForMessages(std::chrono::nanoseconds monotonicDeadline) = 0;
    virtual std::unique_ptr<MessageWindow> createMessageWindow(MessageHandler handler) = 0;
};

MessageQueue& messageQueue();

} // namespace vx::platform
