#pragma once
// Where faultpost sends reports and sends people: the maker's mailboxes and pages.

namespace vx::reporter {

// The recipient of mailed reports.
inline constexpr const char* kReportMailbox = "crash-reports@corvane.example";
inline constexpr const char* kReportMailboxName = "Zentrik 3 Support";
// The mailbox the send-failure dialog offers.
inline constexpr const char* kBugReportMailbox = "bugs@corvane.example";
inline constexpr const char* kBugReportPage = "https://www.corvane.example/bugreport.htm";
inline constexpr const char* kPrivacyPolicyPage = "https://www.corvane.example/privacy.htm";

} // namespace vx::reporter
