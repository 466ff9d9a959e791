#pragma once
// A program file's version block: the ELF note that the build writes into each program
// (cmake/version_note.cmake), read back by file path. A file without the note (or one that is not an
// ELF file, or is damaged) has no version block: every value reads empty.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The note's owner name and type, as the build writes them.
inline constexpr std::string_view kVersionNoteOwner = "Vexaro";
inline constexpr std::uint32_t kVersionNoteType = 0x56580001;

// Random access to the bytes of a file (or of a buffer, in tests): read fills `out` from `offset` and
// is false when those bytes are not all there.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    virtual bool read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

class BufferSource final : public ByteSource {
public:
    explicit BufferSource(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

private:
    std::span<const std::uint8_t> m_bytes;
};

// The description bytes of the version note of an ELF image (64- or 32-bit, little-endian), found
// through its note sections, or its note segments when it has no section table. Every offset and size
// is checked against the image; nullopt when there is no such note or the image is not a whole ELF file.
std::optional<std::vector<std::uint8_t>> findVersionNote(const ByteSource& image);
std::optional<std::vector<std::uint8_t>> readVersionNote(const std::filesystem::path& file);

// The records of a version block.
struct VersionBlock {
    bool hasFixed = false;
    std::uint16_t numbers[4] = {};
    std::uint32_t fileFlags = 0;
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::uint8_t> icon; // PNG; empty when none
};
// nullopt when a record runs past the block's end. Records of unknown tags are skipped.
std::optional<VersionBlock> parseVersionBlock(std::span<const std::uint8_t> block);

// ", Test", ", Pre-release", ... for the flag bits, without the first ", ", with " version" behind:
// "Test, Pre-release version"; empty for no flags.
std::string flagsText(std::uint32_t fileFlags);
// The short version text of a file version "major.minor.release.build": " v 3.5a" for release 1 (the
// letters skip "l" and "o"), " v 3.5" for release 0 or less, " v 3.5.30" above 24; empty for an empty
// version. nullopt when the release part is not a number.
std::optional<std::string> shortVersionText(std::string_view fileVersion);
// The text before the first ".", between the first and second, the second and third, and after the
// third, each trimmed of blanks.
std::vector<std::string> splitVersion(std::string_view fileVersion);

class TVersionInfo {
public:
    // Reads the running program's own file.
    TVersionInfo();
    explicit TVersionInfo(std::filesystem::path fileName);

    const std::filesystem::path& fileName() const { return m_fileName; }
    // Reads another file; the same name reads nothing again.
    void setFileName(const std::filesystem::path& fileName);

    // The block's size in bytes; 0 when the file has no version block.
    std::size_t dataSize() const { return m_dataSize; }

    std::string CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright, LegalTradeMarks,
        OriginalFilename, ProductName, ProductVersion, Comments;
    std::string FlagsText;
    std::string Major, Minor, Release, Build;
    // The program's icon (PNG bytes), empty when none.
    std::vector<std::uint8_t> Icon;

    // The short version text (see shortVersionText); a release part that is not a number adds no
    // letter, as release 0 does.
    std::string GetVersionText() const;

private:
    struct Empty {};
    explicit TVersionInfo(Empty);
    void load();

    std::filesystem::path m_fileName;
    std::size_t m_dataSize = 0;
};

// The full path of the running program.
std::filesystem::path ownProgramPath();

} // namespace vx
