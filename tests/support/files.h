#pragma once
// Whole-file reads and writes for tests that look at what the program stored.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace vx::test {

// Everything a folder holds, hidden entries, links and pipes included.
inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Empty when the file cannot be read.
inline QByteArray readWholeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeWholeFile(const QString& path, const QByteArray& contents) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size();
}

// A program for a test to run (a script standing in for a system program): readable, writable and
// runnable by its owner alone.
inline bool writeProgram(const QString& path, const QByteArray& text) {
    return writeWholeFile(path, text) &&
           QFile::setPermissions(path,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace vx::test
