#pragma once
// Points the three registry hives at folders of a temporary directory for as long as it lives, so a test
// never reads or writes the real ones. Folders: <root>/user, <root>/machine, <root>/classes.

#include "platform/registry.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <array>

namespace vx::test {

class TempRegistry {
public:
    TempRegistry() {
        for (std::size_t i = 0; i < kVars.size(); ++i) {
            m_saved[i] = qgetenv(kVars[i]);
            m_had[i] = qEnvironmentVariableIsSet(kVars[i]);
            qputenv(kVars[i], QDir(m_dir.path()).filePath(QString::fromLatin1(kFolders[i])).toLocal8Bit());
        }
    }
    ~TempRegistry() {
        for (std::size_t i = 0; i < kVars.size(); ++i) {
            if (m_had[i])
                qputenv(kVars[i], m_saved[i]);
            else
                qunsetenv(kVars[i]);
        }
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }

private:
    static constexpr std::array<const char*, 3> kVars = {
        "VEXARO_USER_REGISTRY_DIR", "VEXARO_MACHINE_REGISTRY_DIR", "VEXARO_CLASSES_REGISTRY_DIR"};
    static constexpr std::array<const char*, 3> kFolders = {"user", "machine", "classes"};
    QTemporaryDir m_dir;
    std::array<QByteArray, 3> m_saved;
    std::array<bool, 3> m_had{};
};

} // namespace vx::test
