#include "platform/sim/sim_mime_defaults.h"

namespace vx::sim {

MimeDesktop& MimeDesktop::instance() {
    static MimeDesktop desktop;
    return desktop;
}

std::string MimeDesktop::defaultApplication(std::string_view mimeType) {
    const auto found = m_defaults.find(mimeType);
    return found == m_defaults.end() ? std::string() : found->second;
}

bool MimeDesktop::setDefaultApplication(std::string_view desktopEntry, std::string_view mimeType,
                                        std::string* error) {
    if (!m_defaultFailure.empty()) {
        if (error)
            *error = m_defaultFailure;
        return false;
    }
    m_defaults[std::string(mimeType)] = std::string(desktopEntry);
    ++m_defaultsSet;
    return true;
}

bool MimeDesktop::updateDatabases(const std::filesystem::path& dataFolder, std::string* error) {
    if (!m_updateFailure.empty()) {
        if (error)
            *error = m_updateFailure;
        return false;
    }
    m_updated.push_back(dataFolder);
    return true;
}

} // namespace vx::sim

namespace vx::platform {
MimeDefaults& mimeDefaults() {
    return sim::mimeDesktop();
}
} // namespace vx::platform
