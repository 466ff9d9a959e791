#include "appkit/version_info.h"

#include "store/text_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {
namespace {

// Notes, sections and version blocks are small; anything larger is not ours.
constexpr std::uint64_t kMaxNoteArea = 16u << 20;
constexpr std::uint32_t kSectionNote = 7; // SHT_NOTE
constexpr std::uint32_t kSegmentNote = 4; // PT_NOTE

class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::filesystem::path& path) {
        // Without waiting: the path may come from a report, and a pipe there would hold the reader for good.
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (m_fd >= 0 && fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            m_size = static_cast<std::uint64_t>(st.st_size);
    }
    ~FileSource() override {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override {
        if (m_fd < 0 || offset > m_size || out.size() > m_size - offset)
            return false;
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n =
                ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

std::uint64_t le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= std::uint64_t(bytes[at + i]) << (8 * i);
    return value;
}

std::uint64_t alignUp4(std::uint64_t n) {
    return (n + 3) & ~std::uint64_t(3);
}

// Reads `size` bytes at `offset` when they lie inside the image and within the size limit.
std::optional<std::vector<std::uint8_t>> readArea(const ByteSource& image, std::uint64_t offset,
                                                  std::uint64_t size) {
    if (size > kMaxNoteArea || offset > image.size() || size > image.size() - offset)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!image.read(offset, bytes))
        return std::nullopt;
    return bytes;
}

// The version note among the notes of one note area.
std::optional<std::vector<std::uint8_t>> noteIn(std::span<const std::uint8_t> area) {
    std::uint64_t at = 0;
    while (area.size() - at >= 12) {
        const std::uint64_t nameSize = le(area, at, 4);
        const std::uint64_t descSize = le(area, at + 4, 4);
        const std::uint64_t type = le(area, at + 8, 4);
        const std::uint64_t nameAt = at + 12;
        if (alignUp4(nameSize) > area.size() - nameAt)
            return std::nullopt;
        const std::uint64_t descAt = nameAt + alignUp4(nameSize);
        if (descSize > area.size() - descAt)
            return std::nullopt;
        // The owner name is stored with its terminating NUL.
        const std::string_view name(reinterpret_cast<const char*>(area.data() + nameAt),
                                    nameSize > 0 ? static_cast<std::size_t>(nameSize - 1) : 0);
        if (type == kVersionNoteType && nameSize == kVersionNoteOwner.size() + 1 && name == kVersionNoteOwner)
            return std::vector<std::uint8_t>(area.begin() + static_cast<std::ptrdiff_t>(descAt),
                                             area.begin() + static_cast<std::ptrdiff_t>(descAt + descSize));
        at = descAt + std::min<std::uint64_t>(alignUp4(descSize), area.size() - descAt);
    }
    return std::nullopt;
}

} // namespace

bool BufferSource::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > m_bytes.size() || out.size() > m_bytes.size() - offset)
        return false;
    std::memcpy(out.data(), m_bytes.data() + offset, out.size());
    return true;
}

std::optional<std::vector<std::uint8_t>> findVersionNote(const ByteSource& image) {
    std::uint8_t ident[64] = {};
    if (image.size() < 52 || !image.read(0, std::span(ident, 16)))
        return std::nullopt;
    if (std::memcmp(ident,
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        ident[5] != 1 /* little-endian */)
        return std::nullopt;
    const bool wide = ident[4] == 2;
    if (!wide && ident[4] != 1)
        return std::nullopt;
    const std::size_t headerSize = wide ? 64 : 52;
    if (!image.read(0, std::span(ident, headerSize)))
        return std::nullopt;
    const std::span<const std::uint8_t> header(ident, headerSize);
    const std::size_t word = wide ? 8 : 4;
    const std::uint64_t phoff = le(header, wide ? 32 : 28, word);
    const std::uint64_t shoff = le(header, wide ? 40 : 32, word);
    const std::uint64_t phentsize = le(header, wide ? 54 : 42, 2);
    const std::uint64_t phnum = le(header, wide ? 56 : 44, 2);
    const std::uint64_t shentsize = le(header, wide ? 58 : 46, 2);
    const std::uint64_t shnum = le(header, wide ? 60 : 48, 2);

    // The note sections; a file whose sections were stripped away still has its note segments.
    const bool useSections = shoff != 0 && shnum != 0;
    const std::uint64_t tableOffset = useSections ? shoff : phoff;
    const std::uint64_t entrySize = useSections ? shentsize : phentsize;
    const std::uint64_t count = useSections ? shnum : phnum;
    const std::uint64_t minEntry = useSections ? (wide ? 64 : 40) : (wide ? 56 : 32);
    if (count == 0 || entrySize < minEntry)
        return std::nullopt;
    const auto table = readArea(image, tableOffset, entrySize * count);
    if (!table)
        return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::span<const std::uint8_t> entry(table->data() + i * entrySize,
                                                  static_cast<std::size_t>(entrySize));
        std::uint64_t type, offset, size;
        if (useSections) {
            type = le(entry, 4, 4);
            offset = le(entry, wide ? 24 : 16, word);
            size = le(entry, wide ? 32 : 20, word);
            if (type != kSectionNote)
                continue;
        } else {
            type = le(entry, 0, 4);
            offset = le(entry, wide ? 8 : 4, word);
            size = le(entry, wide ? 32 : 16, word);
            if (type != kSegmentNote)
                continue;
        }
        const auto area = readArea(image, offset, size);
        if (!area)
            return std::nullopt; // a note area outside the file: the file is damaged
        if (auto note = noteIn(*area))
            return note;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> readVersionNote(const std::filesystem::path& file) {
    return findVersionNote(FileSource(file));
}

std::optional<VersionBlock> parseVersionBlock(std::span<const std::uint8_t> block) {
    VersionBlock result;
    std::uint64_t at = 0;
    while (block.size() - at >= 8) {
        const std::uint64_t tag = le(block, at, 4);
        const std::uint64_t length = le(block, at + 4, 4);
        const std::uint64_t dataAt = at + 8;
        if (length > block.size() - dataAt)
            return std::nullopt;
        const std::span<const std::uint8_t> data =
            block.subspan(static_cast<std::size_t>(dataAt), static_cast<std::size_t>(length));
        if (tag == 1 && length >= 12) {
            result.hasFixed = true;
            for (std::size_t i = 0; i < 4; ++i)
                result.numbers[i] = static_cast<std::uint16_t>(le(data, 2 * i, 2));
            result.fileFlags = static_cast<std::uint32_t>(le(data, 8, 4));
        } else if (tag == 2) {
            const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
            const std::size_t nul = text.find('\0');
            if (nul != std::string_view::npos)
                result.strings.emplace_back(std::string(text.substr(0, nul)),
                                            std::string(text.substr(nul + 1)));
        } else if (tag == 3) {
            result.icon.assign(data.begin(), data.end());
        }
        at = dataAt + std::min<std::uint64_t>(alignUp4(length), block.size() - dataAt);
    }
    return result;
}

std::string flagsText(std::uint32_t fileFlags) {
    static constexpr std::pair<std::uint32_t, std::string_view> kFlags[] = {
        {1, ", Test"},    {2, ", Pre-release"},   {4, ", Patched"},
        {8, ", Private"}, {16, ", InfoInferred"}, {32, ", Special"}};
    std::string text;
    for (const auto& [bit, name] : kFlags)
        if (fileFlags & bit)
            text += name;
    return text.empty() ? text : text.substr(2) + " version";
}

std::vector<std::string> splitVersion(std::string_view fileVersion) {
    std::vector<std::string> parts;
    std::string_view rest = fileVersion;
    for (int i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        parts.push_back(TrimBlanks(rest.substr(0, dot)));
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    parts.push_back(TrimBlanks(rest));
    return parts;
}

std::optional<std::string> shortVersionText(std::string_view fileVersion) {
    if (fileVersion.empty())
        return std::string();
    const std::vector<std::string> parts = splitVersion(fileVersion);
    std::string text = " v " + parts[0] + "." + parts[1];
    long long release = 0;
    if (!parseDecimal(parts[2], release, true))
        return std::nullopt;
    if (release >= 1 && release <= 24) {
        char letter = static_cast<char>('a' + release - 1);
        if (letter >= 'l')
            ++letter;
        if (letter >= 'o')
            ++letter;
        text += letter;
    } else if (release > 24) {
        text += "." + std::to_string(release);
    }
    return text;
}

std::filesystem::path ownProgramPath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

TVersionInfo::TVersionInfo() : TVersionInfo(ownProgramPath()) {}

TVersionInfo::TVersionInfo(Empty) {}

TVersionInfo::TVersionInfo(std::filesystem::path fileName) : m_fileName(std::move(fileName)) {
    load();
}

void TVersionInfo::setFileName(const std::filesystem::path& fileName) {
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    load();
}

void TVersionInfo::load() {
    const std::filesystem::path fileName = std::move(m_fileName);
    *this = TVersionInfo(Empty{});
    m_fileName = fileName;
    const auto note = readVersionNote(m_fileName);
    if (!note)
        return;
    const auto block = parseVersionBlock(*note);
    if (!block)
        return;
    m_dataSize = note->size();
    const std::pair<std::string_view, std::string*> fields[] = {
        {"CompanyName", &CompanyName},           {"FileDescription", &FileDescription},
        {"FileVersion", &FileVersion},           {"InternalName", &InternalName},
        {"LegalCopyright", &LegalCopyright},     {"LegalTradeMarks", &LegalTradeMarks},
        {"OriginalFilename", &OriginalFilename}, {"ProductName", &ProductName},
        {"ProductVersion", &ProductVersion},     {"Comments", &Comments}};
    for (const auto& [name, value] : block->strings)
        for (const auto& [fieldName, field] : fields)
            if (name == fieldName)
                *field = value;
    if (block->hasFixed)
        FlagsText = flagsText(block->fileFlags);
    const std::vector<std::string> parts = splitVersion(FileVersion);
    if (!FileVersion.empty()) {
        Major = parts[0];
        Minor = parts[1];
        Release = parts[2];
        Build = parts[3];
    }
    Icon = block->icon;
}

std::string TVersionInfo::GetVersionText() const {
    if (auto text = shortVersionText(FileVersion))
        return *text;
    return " v " + Major + "." + Minor;
}

} // namespace vx
