// brisel: puts Vexaro's settings back to those of a first start. Vexaro's "Restore Program Defaults"
// starts it with one parameter, the window that receives Vexaro's messages, in decimal; after the
// user agreed and the settings were cleared, that window is asked to reload them (and its macro file).
//   brisel [window]

#include "appkit/qt_dialogs.h"
#include "platform/message_queue.h"
#include "platform/x11/connection_loss_watch.h"
#include "platform/x11/x11_init.h"
#include "store/message_box.h"
#include "store/settings.h"

#include <QApplication>

#include <charconv>
#include <string>
#include <string_view>

namespace {

constexpr std::uint32_t kReloadMessage = vx::WM_USER + 0x200;

std::optional<vx::WindowHandle> windowArgument(std::string_view text) {
    vx::WindowHandle window = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), window);
    if (ec != std::errc() || end != text.data() + text.size() || window == 0)
        return std::nullopt;
    return window;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vx;
    if (!platform::x11::prepareDisplay("brisel"))
        return 1;
    QApplication app(argc, argv);
    // From here a broken connection to the X server (every logout ends the server) ends brisel at once:
    // a question nobody answered restores nothing.
    platform::x11::ConnectionLossWatch connectionLoss("brisel");
    QApplication::setApplicationName(QStringLiteral("Vexaro"));
    QtMessageBoxPresenter boxes;
    installMessageBoxPresenter(&boxes);
    const std::optional<WindowHandle> window = argc > 1 ? windowArgument(argv[1]) : std::nullopt;

    if (ShowMessageBox(
            0,
            "This puts every setting of Vexaro back to what it was when Vexaro first started: the "
            "preferences, the window's size and place, and the current and recent macro files. Your "
            "macro files themselves are not changed.\r\n\r\nDo you want to restore the program "
            "defaults?",
            "Restore Program Defaults", mb::YesNo | mb::IconQuestion) != IDYES)
        return 0;
    std::string error;
    if (!RestoreProgramDefaults(&error)) {
        ShowMessageBox(0, "The settings could not be restored:\r\n" + error, "Error", mb::Ok | mb::IconError);
        return 1;
    }
    if (window && !platform::messageQueue().postMessage(*window, kReloadMessage, 0, 0)) {
        ShowMessageBox(0, "The program defaults are restored. Vexaro takes them at its next start.", "Vexaro",
                       mb::Ok | mb::IconInformation);
    }
    return 0;
}
