#pragma once
// What the hot-key pickers and the capture dialog ask of the main window that opens them.

#include "store/hot_keys.h"

#include <cstdint>

namespace vx {

class PickerHost {
public:
    virtual ~PickerHost() = default;
    // Empties the capture buffer for a capture into a new macro (appended when it ends) or into the
    // text of an existing one.
    virtual void beginCapture(bool toNew) = 0;
    // Gets the main window out of the way of the program the user records into: hidden when an
    // activation key brings it back, else minimised.
    virtual void getOutOfTheWay() = 0;
    // Gives back the claim on a shared macro file (count 1: the file changed, 0: it did not).
    virtual void ReleaseSyncFile(std::uint32_t count) = 0;
    // Refills the main window's macro list.
    virtual void FillList() = 0;
    // The hot keys whose combinations the hook library found held by another program, as it reported.
    virtual HotKeySet refusedHotKeys() const = 0;
};

} // namespace vx
