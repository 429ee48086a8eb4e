// The screen dispatcher: opens the entry screen that entered a transaction, by the
// transaction's journal class, and shows the transaction in it (handle 0: a new one).
//
// The dispatcher knows the whole table of classes and screens; the windows register an
// opener for each screen they bring. A screen is created on first use and reused while it
// lives; a class whose screen has no opener yet answers with a message naming the screen.
// Classes that no screen shows answer with their own message. Registers, the command map
// and later screens all open transactions through here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/prompts.h"
#include "journal/jrnl_class.h"

namespace mb::banking {

namespace intf_forms_messages {
inline constexpr std::string_view kInvalid = "Program Error.  jeINVALID in TIntfForms.Dispatch";
inline constexpr std::string_view kReversing =
    "This is a reversing entry.  You must view the original";
inline constexpr std::string_view kBalancing =
    "This is a balancing entry.  You must view the original";
inline constexpr std::string_view kRaising = "You must view this from the Mirabook Raising program";
inline constexpr std::string_view kUnknown = "Unknown form";
// A screen whose opener is not registered (not part of this build yet).
inline constexpr std::string_view kNotAvailable = "The %s screen is not available yet.";
// Failure while creating, attaching or running a screen.
inline constexpr std::string_view kFormError = "[EINTFFORMS]\r\nClassName=%s\r\nSection=%s\r\n%s";
}  // namespace intf_forms_messages

// The entry screens a transaction can be opened in.
enum class FormKind {
  CashDisbursements,
  VendorInvoices,
  ClientBilling,
  CashReceipts,
  GeneralJournal,
  Deposit,
};

// The screen's class name and caption ("TfrmWriteChecks", "Cash Disbursements").
std::string FormClassName(FormKind kind);
std::string FormCaption(FormKind kind);

// One row of the dispatch table: a class goes to a screen (with the screen's mode: 2 is the
// cash receipts screen's second mode) or answers with a message.
struct DispatchRoute {
  journal::TJrnlEnum member = journal::TJrnlEnum::jeINVALID;
  std::optional<FormKind> form;
  int mode = 1;
  std::string_view message;  // when no form
};
// The route of a class; classes outside the table answer "Unknown form".
DispatchRoute RouteOf(journal::TJrnlEnum member);

// A live entry screen as the dispatcher sees it. The window layer implements it.
class EntryForm {
 public:
  virtual ~EntryForm() = default;
  // False once the window has been closed; the next use creates it again.
  virtual bool Alive() const = 0;
  // Makes the screen a child window of the main window.
  virtual void Attach() = 0;
  // Shows the transaction (0: a new one). flag: a reversing entry for journal entries.
  virtual void ExecuteForm(int64_t hTransaction, int mode, bool flag) = 0;
};

// The error the dispatcher raises when a screen fails.
class IntfFormsError : public Error {
 public:
  using Error::Error;
};

class TIntfForms {
 public:
  using Factory = std::function<std::unique_ptr<EntryForm>()>;

  explicit TIntfForms(Prompts& prompts) : prompts_(prompts) {}

  // The window layer names how to create a screen.
  void RegisterForm(FormKind kind, Factory factory);
  bool HasForm(FormKind kind) const { return factories_.count(kind) > 0; }

  // Opens the transaction in its screen. True when a screen showed it; false when a message
  // answered instead. Throws IntfFormsError when the screen fails.
  bool Dispatch(int64_t hTransaction, journal::TJrnlEnum member, bool flag = false);

  // Screens created so far and still alive.
  int LiveForms() const;

 private:
  Prompts& prompts_;
  std::map<FormKind, Factory> factories_;
  std::map<FormKind, std::unique_ptr<EntryForm>> forms_;
};

}  // namespace mb::banking
