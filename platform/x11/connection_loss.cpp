#include "platform/x11/connection_loss.h"

extern "C" __attribute__((visibility("default"))) vx::platform::x11::ConnectionLoss* vexaroConnectionLoss() {
    static vx::platform::x11::ConnectionLoss loss;
    return &loss;
}
