/*
 * Maps each journal class to an entry screen or a message with RouteOf; TIntfForms::Dispatch then
 * follows that route. It finds the registered factory and creates and attaches the screen on first
 * use, or again after the screen has closed, then runs it with the transaction handle. Factories
 * and live screens sit in two maps keyed by FormKind. Failures while creating, attaching or
 * running are rethrown as IntfFormsError, naming the screen's class and the failing section.
 */
#include "banking/intf_forms.h"

#include "core/format.h"

namespace mb::banking {

using journal::TJrnlEnum;
namespace msg = intf_forms_messages;

std::string FormClassName(FormKind kind) {
  switch (kind) {
    case FormKind::CashDisbursements:
      return "TfrmWriteChecks";
    case FormKind::VendorInvoices:
      return "TfrmVendorInvoices";
    case FormKind::ClientBilling:
      return "TfrmClientBilling";
    case FormKind::CashReceipts:
      return "TfrmCashReceipts";
    case FormKind::GeneralJournal:
      return "TfrmJrnlEntries";
    case FormKind::Deposit:
      return "TfrmDeposit";
  }
  // Reached only for a value outside the enum's named members.
  return "";
}

std::string FormCaption(FormKind kind) {
  switch (kind) {
    case FormKind::CashDisbursements:
      return "Cash Disbursements";
    case FormKind::VendorInvoices:
      return "Vendor Invoices";
    case FormKind::ClientBilling:
      return "Client Billing";
    case FormKind::CashReceipts:
      return "Cash Receipts";
    case FormKind::GeneralJournal:
      return "General Journal Entry";
    case FormKind::Deposit:
      return "Deposit";
  }
  return "";
}

DispatchRoute RouteOf(TJrnlEnum m) {
  // The mode defaults to 1; only pledge payments and cash gifts pass 2.
  auto form = [m](FormKind k, int mode = 1) { return DispatchRoute{m, k, mode, {}}; };
  // A message route carries no form, which is what Dispatch tests to show the text instead.
  auto say = [m](std::string_view text) { return DispatchRoute{m, std::nullopt, 1, text}; };
  switch (m) {
    case TJrnlEnum::jeINVALID:
      return say(msg::kInvalid);
    case TJrnlEnum::jeAPCHECK:
    case TJrnlEnum::jeCDCHECK:
    case TJrnlEnum::jeVOIDCHECK:
      return form(FormKind::CashDisbursements);
    case TJrnlEnum::jeAPBILL:
      return form(FormKind::VendorInvoices);
    case TJrnlEnum::jeARBILL:
      return form(FormKind::ClientBilling);
    case TJrnlEnum::jeARPAYMENT:
    case TJrnlEnum::jeARCASHPAYMENT:
      return form(FormKind::CashReceipts);
    case TJrnlEnum::jePLEDGEPAYMENT:
    case TJrnlEnum::jeCASHGIFT:
      return form(FormKind::CashReceipts, 2);
    case TJrnlEnum::jeGENJRNL:
      return form(FormKind::GeneralJournal);
    case TJrnlEnum::jeDEPOSITEDFUNDS:
      return form(FormKind::Deposit);
    case TJrnlEnum::jeREVERSING:
      return say(msg::kReversing);
    case TJrnlEnum::jeFUNDBALANCE:
      return say(msg::kBalancing);
    case TJrnlEnum::jeMAKEDEPOSIT:
    case TJrnlEnum::jeDEPOSITED:
    case TJrnlEnum::jePLEDGERECEIPT:
    case TJrnlEnum::jeWRITEOFF:
      return say(msg::kRaising);
    default:
      return say(msg::kUnknown);
  }
}

void TIntfForms::RegisterForm(FormKind kind, Factory factory) {
  // Dropping the live screen makes the next Dispatch build it from the new factory.
  forms_.erase(kind);
  factories_[kind] = std::move(factory);
}

int TIntfForms::LiveForms() const {
  int n = 0;
  for (const auto& [kind, form] : forms_)
    if (form && form->Alive()) ++n;
  return n;
}

bool TIntfForms::Dispatch(int64_t hTransaction, TJrnlEnum member, bool flag) {
  const DispatchRoute route = RouteOf(member);
  if (!route.form) {
    prompts_.Information(route.message);
    // A message route never looks at the factories, so it answers even when nothing is registered.
    return false;
  }
  const FormKind kind = *route.form;
  const auto factory = factories_.find(kind);
  if (factory == factories_.end()) {
    prompts_.Information(Sprintf(msg::kNotAvailable, FormCaption(kind)));
    return false;
  }
  const std::string className = FormClassName(kind);
  auto fail = [&](const std::string& section, const std::exception& e) -> IntfFormsError {
    return IntfFormsError(Sprintf(msg::kFormError, className, section, e.what()));
  };

  // operator[] inserts an empty slot on a kind's first dispatch.
  std::unique_ptr<EntryForm>& form = forms_[kind];
  if (!form || !form->Alive()) {
    form.reset();
    try {
      form = factory->second();
      // A factory that returns null counts as a failure of the Create section.
      if (!form) throw Error("no screen was created");
    } catch (const std::exception& e) {
      // Cleared so the next Dispatch tries to create the screen again.
      form.reset();
      throw fail("Create", e);
    }
    try {
      form->Attach();
    } catch (const std::exception& e) {
      form.reset();
      throw fail("Attach", e);
    }
  }
  try {
    form->ExecuteForm(hTransaction, route.mode, flag);
  } catch (const std::exception& e) {
    // The screen is kept after a run failure; the section reads, for example, "ExecuteForm(42)".
    throw fail(Sprintf("ExecuteForm(%d)", hTransaction), e);
  }
  return true;
}

}  // namespace mb::banking
