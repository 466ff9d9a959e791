#pragma once
// The product's pages on the maker's web site that the menus open: the home page, the page for the
// running version's update, the knowledge base and support. The addresses are pure functions; opening
// goes to the desktop's opener.

#include <string>
#include <string_view>

namespace vx {

// The home page, with the installer's link id appended when asked (GetLinkIdSuffix).
std::string homePageAddress(bool withLinkId);
// The update page of a short version text (" v 3.5a" gives ".../upd/vxv3_5a.htm"): trimmed, the blank
// after a "v" taken out, blanks and dots made "_", all in lower case; then the link id.
std::string updatePageAddress(std::string_view versionText);
// The knowledge base and the support page, with the link id.
std::string knowledgebaseAddress();
std::string supportAddress();

// Opens an address with the desktop's opener; its answer is not examined.
void openWebPage(const std::string& address);

} // namespace vx
