#pragma once
// Macro files written byte by byte at the offsets of the format, without the record structs, so the
// tests compare what the code writes against an independent picture of the file.

#include "store/macro_file.h"
#include "store/macro_record.h"
#include "tests/support/scripted_message_boxes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>

namespace vx::test {

class FileBytes {
public:
    QByteArray bytes;

    void fill(qsizetype end) {
        if (bytes.size() < end)
            bytes.append(QByteArray(end - bytes.size(), '\0'));
    }
    FileBytes& u8(qsizetype at, std::uint8_t v) {
        fill(at + 1);
        bytes[at] = static_cast<char>(v);
        return *this;
    }
    FileBytes& u16(qsizetype at, std::uint16_t v) { return u8(at, v & 0xFF).u8(at + 1, v >> 8); }
    FileBytes& u32(qsizetype at, std::uint32_t v) {
        return u16(at, static_cast<std::uint16_t>(v & 0xFFFF))
            .u16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    // A short string: its length byte, then the characters.
    FileBytes& str(qsizetype at, const QByteArray& text) {
        u8(at, static_cast<std::uint8_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i)
            u8(at + 1 + i, static_cast<std::uint8_t>(text[i]));
        return *this;
    }
    FileBytes& raw(qsizetype at, const QByteArray& data) {
        fill(at + data.size());
        bytes.replace(at, data.size(), data);
        return *this;
    }
};

// The 18-byte header.
inline FileBytes headerBytes(std::uint32_t size, std::uint32_t categories, std::uint32_t macros,
                             std::uint16_t version = 3001) {
    FileBytes f;
    f.u8(0, 'V').u8(1, 'X').u16(2, version).u16(4, 0).u32(6, size).u32(10, categories).u32(14, macros);
    return f;
}

inline constexpr qsizetype kFixtureRecordSize = 5207;
inline constexpr qsizetype fixtureRecordAt(qsizetype categories, qsizetype record) {
    return 18 + categories * 34 + (record - 1) * kFixtureRecordSize;
}

inline void putCategory(FileBytes& f, qsizetype index, const QByteArray& name, std::int32_t id,
                        std::int32_t parent) {
    const qsizetype at = 18 + index * 34;
    f.fill(at + 34);
    f.str(at, name)
        .u32(at + 26, static_cast<std::uint32_t>(id))
        .u32(at + 30, static_cast<std::uint32_t>(parent));
}

struct FixtureMacro {
    QByteArray nickname = "Greeting";
    QByteArray title = "Notepad";
    std::uint16_t hotKey = 5;
    std::uint16_t scope = 1;
    std::uint8_t topMost = 0, enabled = 1, clipboard = 0;
    std::uint32_t category = 0;
    QByteArray text = "Hello";
    std::uint8_t recycle = 0, deleted = 0, frontOnly = 0;
    std::uint32_t listPosition = 0;
};

// Every byte of the record written from the fixture; bytes not named are 0.
inline void putMacro(FileBytes& f, qsizetype at, const FixtureMacro& m) {
    f.raw(at, QByteArray(kFixtureRecordSize, '\0'));
    f.str(at + 0, m.nickname).str(at + 51, m.title).u16(at + 82, m.hotKey).u16(at + 84, m.scope);
    f.u8(at + 86, m.topMost).u8(at + 87, m.enabled).u8(at + 88, m.clipboard).u32(at + 89, m.category);
    f.raw(at + 95, m.text).u8(at + 95 + m.text.size(), 0);
    f.u8(at + 5096, m.recycle).u8(at + 5097, m.deleted).u8(at + 5098, m.frontOnly);
    f.u32(at + 5157, m.listPosition);
}

// The same macro as a record of the program.
inline MacroRecord toRecord(const FixtureMacro& m) {
    MacroRecord r{};
    r.Nickname = m.nickname.toStdString();
    r.WindowTitle = m.title.toStdString();
    r.HotKey = m.hotKey;
    r.Scope = m.scope;
    r.TopMostOnly = m.topMost;
    r.Enabled = m.enabled;
    r.ClipboardMode = m.clipboard;
    r.CategoryId = m.category;
    r.setText(m.text.toStdString());
    r.InRecycleBin = m.recycle;
    r.DeletedForGood = m.deleted;
    r.FrontWindowOnly = m.frontOnly;
    r.ListPosition = m.listPosition;
    return r;
}

// An older, headerless record at position index (from 0): nickname 0, title 51, hot key 82, scope 84,
// enabled 86, text length + 1 at 88, text from 90.
inline constexpr qsizetype kFixtureOldRecordSize = 5141;
inline void putOldMacro(FileBytes& f, qsizetype index, const QByteArray& nickname, std::uint16_t hotKey,
                        std::uint16_t scope, const QByteArray& title, const QByteArray& text) {
    const qsizetype at = index * kFixtureOldRecordSize;
    f.raw(at, QByteArray(kFixtureOldRecordSize, '\0'));
    f.str(at, nickname).str(at + 51, title).u16(at + 82, hotKey).u16(at + 84, scope).u8(at + 86, 1);
    f.u16(at + 88, static_cast<std::uint16_t>(text.size() + 1)).raw(at + 90, text);
}

// Where two files first differ, for failure messages: "same" when they do not.
inline QByteArray firstDifference(const QByteArray& actual, const QByteArray& expected) {
    const qsizetype n = std::min(actual.size(), expected.size());
    for (qsizetype i = 0; i < n; ++i)
        if (actual[i] != expected[i])
            return "offset " + QByteArray::number(i) + ": " + QByteArray::number(std::uint8_t(actual[i])) +
                   " instead of " + QByteArray::number(std::uint8_t(expected[i]));
    if (actual.size() != expected.size())
        return "size " + QByteArray::number(actual.size()) + " instead of " +
               QByteArray::number(expected.size());
    return "same";
}

// Compares two files, naming the first offset where they differ.
#define VX_COMPARE_BYTES(actual, expected)                                                                   \
    QCOMPARE(vx::test::firstDifference((actual), (expected)), QByteArray("same"))

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A valid file holding the macros, with its size word set to its real size.
inline QByteArray validFile(const std::vector<FixtureMacro>& macros,
                            const std::vector<std::pair<QByteArray, std::int32_t>>& categories = {}) {
    FileBytes f = headerBytes(0, static_cast<std::uint32_t>(categories.size()),
                              static_cast<std::uint32_t>(macros.size()));
    for (std::size_t i = 0; i < categories.size(); ++i)
        putCategory(f, static_cast<qsizetype>(i), categories[i].first, categories[i].second, -1);
    for (std::size_t i = 0; i < macros.size(); ++i)
        putMacro(f, fixtureRecordAt(static_cast<qsizetype>(categories.size()), static_cast<qsizetype>(i) + 1),
                 macros[i]);
    f.fill(fixtureRecordAt(static_cast<qsizetype>(categories.size()),
                           static_cast<qsizetype>(macros.size()) + 1));
    f.u32(6, static_cast<std::uint32_t>(f.bytes.size()));
    return f.bytes;
}

inline CategoryRec category(const char* name, std::int32_t parent = -1) {
    CategoryRec c{};
    c.Name = name;
    c.ParentId = parent;
    return c;
}

// What one test works with: a fresh folder, shared block, settings record, scripted message boxes and
// a macro file object over them.
struct MacroFileEnv {
    QTemporaryDir dir;
    std::unique_ptr<HookShare> share = std::make_unique<HookShare>();
    std::unique_ptr<ConfigRec> config = std::make_unique<ConfigRec>();
    ScriptedMessageBoxes boxes;
    MacroFile file{*share, *config};

    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the bytes as a file, loads it and makes it current.
    QString loaded(const QByteArray& bytes, const QString& name = QStringLiteral("m.vxm")) {
        writeAll(path(name), bytes);
        if (!file.LoadMacroIndex(path(name).toStdString()))
            qWarning("fixture did not load");
        return path(name);
    }
    // Creates an empty file, loads it and makes it current.
    QString created(const QString& name = QStringLiteral("m.vxm")) {
        if (!file.CreateMacroFile(path(name).toStdString()) || !file.LoadMacroIndex(path(name).toStdString()))
            qWarning("fixture was not created");
        return path(name);
    }
    QString lastBox() const {
        return boxes.shown().empty() ? QString() : QString::fromStdString(boxes.shown().back().text);
    }
    QStringList folderEntries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace vx::test
