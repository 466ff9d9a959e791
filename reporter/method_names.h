#pragma once
// The names of the report and restart methods, by index, as the lists show them.

namespace vx::reporter {

inline constexpr const char* kReportMethodNames[] = {
    "Email the report using your email client", "Email the report using an SMTP server",
    "Report using bugreport web page", "Save the report to a file"};
inline constexpr const char* kRestartMethodNames[] = {
    "Click on Restart Button", "Restart after sending the report", "Restart automatically",
    "Report and Restart automatically"};
// The reporter's name in captions.
inline constexpr const char* kReporterProductName = "Faultpost";

} // namespace vx::reporter
