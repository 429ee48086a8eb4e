// The texts of the error window: every error that no screen catches is added to one
// report, which the window shows, prints and mails.
#pragma once

#include <string>
#include <string_view>

namespace mb::shell {

inline constexpr std::string_view kNoMailMessage =
    "You don't have email access, apparently.\r\nPlease print the message and fax it to us.  "
    "Thank you";
inline constexpr std::string_view kPrintTitle = "ERROR DETECTED -";
// Where error reports are mailed unless the settings name another address
// ("Support"/"EMail" under the program's registry key).
inline constexpr std::string_view kDefaultSupportAddress = "support@mirabook.example";

class ErrorReport {
 public:
  explicit ErrorReport(std::string product) : product_(std::move(product)) {}

  // "<product> Error Detected"
  std::string Caption() const;
  // "<product> has detected the following error:"
  std::string Heading() const;
  // The note pad's first text.
  static std::string InitialNote();

  // Adds "<message>\r\nError sent by <sender>\r\nVersion <version>" and a line of twenty
  // hyphens. sender: the name of the object that raised the error, its class name when it
  // has none, or "" when unknown.
  void Add(std::string_view message, std::string_view sender, std::string_view version);
  const std::string& Information() const { return information_; }
  void Clear() { information_.clear(); }

  // What "Print" prints under kPrintTitle: the note, eighteen hyphens, the information.
  std::string PrintText(std::string_view note) const;
  // "Error in <product>"
  std::string MailSubject() const;
  // The information, "WHAT I WAS DOING:" and the note.
  std::string MailBody(std::string_view note) const;
  // A mailto: address with the subject and body, percent-encoded (line ends as CR LF).
  std::string MailtoUrl(std::string_view address, std::string_view note) const;

 private:
  std::string product_;
  std::string information_;
};

// Text with every line end as CR LF.
std::string WithCrLf(std::string_view text);
// Text with every line end as LF (for widgets).
std::string WithLf(std::string_view text);

}  // namespace mb::shell
