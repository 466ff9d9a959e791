#pragma once
// The simulated desktop's file types: which desktop entry is the default for which MIME type, which
// data folders had their caches rebuilt, and failures a test asks for.

#include "platform/mime_defaults.h"

#include <map>
#include <vector>

namespace vx::sim {

class MimeDesktop final : public platform::MimeDefaults {
public:
    static MimeDesktop& instance();

    // No defaults, no updates, no failures.
    void reset() { *this = MimeDesktop(); }
    // The next calls of the kind fail with this reason (empty: they succeed).
    void failDefaults(std::string reason) { m_defaultFailure = std::move(reason); }
    void failUpdates(std::string reason) { m_updateFailure = std::move(reason); }
    void setDefault(std::string mimeType, std::string desktopEntry) { m_defaults[mimeType] = desktopEntry; }
    const std::vector<std::filesystem::path>& updatedFolders() const { return m_updated; }
    int defaultsSet() const { return m_defaultsSet; }

    std::string defaultApplication(std::string_view mimeType) override;
    bool setDefaultApplication(std::string_view desktopEntry, std::string_view mimeType,
                               std::string* error) override;
    bool updateDatabases(const std::filesystem::path& dataFolder, std::string* error) override;

private:
    MimeDesktop() = default;
    std::map<std::string, std::string, std::less<>> m_defaults;
    std::vector<std::filesystem::path> m_updated;
    std::string m_defaultFailure, m_updateFailure;
    int m_defaultsSet = 0;
};

inline MimeDesktop& mimeDesktop() {
    return MimeDesktop::instance();
}

} // namespace vx::sim
