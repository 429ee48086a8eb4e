/*
 * Builds the error window's texts from a product name and one accumulated information string. Add
 * appends each error followed by a hyphen rule, and Clear empties the string. The print and mail
 * texts combine that string with the user's note after turning the note's line ends into CR LF,
 * and MailtoUrl percent-encodes the mail subject and body into a mailto link.
 */
#include "shell/error_report.h"

#include "core/format.h"

namespace mb::shell {

std::string ErrorReport::Caption() const { return product_ + " Error Detected"; }

std::string ErrorReport::Heading() const { return product_ + " has detected the following error:"; }

std::string ErrorReport::InitialNote() {
  return "Contact Information:\r\n\r\n\r\nWhat I was doing before I got this message:\r\n\r\n";
}

void ErrorReport::Add(std::string_view message, std::string_view sender, std::string_view version) {
  information_ += Sprintf("%s\r\nError sent by %s\r\nVersion %s", std::string(message),
                          std::string(sender), std::string(version));
  // Each entry ends with CR LF, the rule and CR LF, so entries stack one under another.
  information_ += "\r\n" + std::string(20, '-') + "\r\n";
}

std::string ErrorReport::PrintText(std::string_view note) const {
  // Only the note is converted; information_ is used as stored.
  return WithCrLf(note) + "\r\n" + std::string(18, '-') + "\r\n" + information_;
}

std::string ErrorReport::MailSubject() const { return "Error in " + product_; }

std::string ErrorReport::MailBody(std::string_view note) const {
  return information_ + "\r\nWHAT I WAS DOING:\r\n" + WithCrLf(note);
}

namespace {

std::string PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Leaves the unreserved URI characters as they are; every other byte, including space and
    // bytes above 127, becomes %XX, so a space gives "%20" and CR LF gives "%0D%0A".
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Writes the high four bits first, then the low four bits.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string ErrorReport::MailtoUrl(std::string_view address, std::string_view note) const {
  // The address comes from the settings; anything that could add headers is dropped.
  std::string to;
  for (char c : address)
    if (c != '?' && c != '&' && c != '\r' && c != '\n' && c != ' ') to += c;
  return "mailto:" + to + "?subject=" + PercentEncode(MailSubject()) +
         "&body=" + PercentEncode(MailBody(note));
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // A CR LF pair counts as one line end, and a lone CR or LF each becomes CR LF, so "a\rb\nc"
      // gives "a\r\nb\r\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string WithLf(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += '\n';
      // A CR or CR LF becomes LF and a lone LF is kept, so "a\r\nb\rc" gives "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace mb::shell
