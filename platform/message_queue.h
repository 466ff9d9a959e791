#pragma once
// Window messages between processes (WM_USER+n with WParam and LParam) and the pumping of pending
// events that lets a playing macro see its abort and pause messages. GUI thread only, except
// postMessage, which any thread and any process may call.

#include "platform/win_types.h"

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
    virtual std::unique_ptr<MessageWindow> createMessageWindow(MessageHandler handler) = 0;
};

MessageQueue& messageQueue();

} // namespace vx::platform
