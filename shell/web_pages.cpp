/*
 * Builds the addresses of the product's web pages from kProductWebSite and GetLinkIdSuffix, and
 * hands an address to the platform launcher to open.
 */
#include "shell/web_pages.h"

#include "platform/launcher.h"
#include "shell/web_addresses.h"
#include "store/guide.h"

#include <algorithm>
#include <cctype>

namespace vx {

namespace {

// Only plain spaces are trimmed, not tabs or line breaks; an all-blank text gives an empty string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::string homePageAddress(bool withLinkId) {
    return kProductWebSite + (withLinkId ? GetLinkIdSuffix() : std::string());
}

std::string updatePageAddress(std::string_view versionText) {
    std::string text = trimmed(versionText);
    // Case-sensitive, and only the first "v " loses its blank. "V 4.0 b" keeps its blank here,
    // becomes "V_4_0_b", and is lower-cased to ".../upd/vxv_4_0_b.htm".
    if (const auto v = text.find("v "); v != std::string::npos)
        text.erase(v + 1, 1);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == ' ' || c == '.'; }, '_');
    std::string address = std::string(kProductWebSite) + "upd/vx" + text + ".htm";
    // The whole address, site included, is lower-cased; the link id suffix is appended afterwards
    // with its case unchanged.
    std::transform(address.begin(), address.end(), address.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return address + GetLinkIdSuffix();
}

std::string knowledgebaseAddress() {
    return std::string(kProductWebSite) + "kb.htm" + GetLinkIdSuffix();
}

std::string supportAddress() {
    return std::string(kProductWebSite) + "support.htm" + GetLinkIdSuffix();
}

void openWebPage(const std::string& address) {
    platform::launcher().shellOpen(address, {}, {});
}

} // namespace vx
