#include "platform/own_key_events.h"

extern "C" __attribute__((visibility("default"))) vx::platform::OwnKeyEvents* vexaroOwnKeyEvents() {
    static vx::platform::OwnKeyEvents events;
    return &events;
}
