#pragma once
// The maker's web pages and mailboxes that the programs open or write to.

namespace vx {

inline constexpr const char* kMakerWebSite = "https://www.corvane.example/";
inline constexpr const char* kProductWebSite = "https://www.corvane.example/vexaro/";

} // namespace vx
