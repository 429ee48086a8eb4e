// The messages of the name modules, word for word as the user sees them.
#pragma once

namespace mb::names::text {

// Listing.
inline constexpr const char* kNeedChart =
    "You must have a chart of accounts defined before you can add either clients or vendors";
inline constexpr const char* kNeedReceivable =
    "You must define at least one receivable account before adding clients.";
inline constexpr const char* kLockingOverridden = "Locking Overriden";

// Saving, in the order the checks run.
inline constexpr const char* kNameRequired = "Name Is Required.";
inline constexpr const char* kVendorNumberRequired = "Vendor Number Is Required.";
inline constexpr const char* kApRequired = "Accounts Payable Account Is Required.";
inline constexpr const char* kVendorTermsRequired = "Vendor Terms Is Required.";
inline constexpr const char* kInvalidIndivCorp = "Invalid Indiv/Corp Setting.";
inline constexpr const char* kInvalidLink = "Invalid Link to Names Table.";
inline constexpr const char* kTaxIdFor1099 = "Federal Tax ID is Required for 1099 Vendor.";
inline constexpr const char* kDuplicateVendor = "Duplicate Vendor Number.";
inline constexpr const char* kClientAccountRequired =
    "At least one Client Account Number Is Required.";
inline constexpr const char* kClientTermsRequired = "Client Terms Is Required.";
inline constexpr const char* kClientNumberRequired = "Client Number Is Required.";
inline constexpr const char* kDuplicateCustomer = "Duplicate Customer Number.";
inline constexpr const char* kDuplicateNumber = "Duplicate Number.";

// Saving: checks of this program beyond those above (values from the command line and
// import files, and rules the windows keep by making a field read-only).
inline constexpr const char* kAddressLines = "%s can have at most four lines.";
inline constexpr const char* kTaxIdDigits = "Federal Tax ID must have nine digits.";
inline constexpr const char* kTermsUnknown = "%d is not a payment term of the company.";
inline constexpr const char* kBoxUnknown = "'%s' is not a 1099 box.";
inline constexpr const char* kApNotPayables =
    "The Accounts Payable Account must be a payables control account.";
inline constexpr const char* kReceivableWrongType =
    "The %s account must be a receivable control account of type %c.";
inline constexpr const char* kDefaultAccountUnknown =
    "The Default Account is not an account of the chart of accounts.";
inline constexpr const char* kApAccountLocked =
    "The Accounts Payable Account cannot be changed: the vendor has activity.";
inline constexpr const char* kReceivableAccountLocked =
    "The %s account cannot be changed: the client has activity in it.";
// With kVendorKind or kClientKind for %s.
inline constexpr const char* kInactiveBalance =
    "Inactive can be changed only while the %s's balance is zero.";
inline constexpr const char* kOpeningLocked = "The %s opening balances are locked.";
inline constexpr const char* kVendorKind = "vendor";
inline constexpr const char* kClientKind = "client";

inline constexpr const char* kNotAnAmount = "%s must be an amount.";

// Moving to another name or closing an edit window with changes.
inline constexpr const char* kRecordModified = "Record Modified.  Save Changes?";

// Deleting.
inline constexpr const char* kVendorHasActivity = "This vendor has activity and cannot be deleted.";
inline constexpr const char* kDeleteVendor = "Delete Vendor '%s' From System?";
inline constexpr const char* kDeleteCustomer = "Delete Customer '%s' From System?";
inline constexpr const char* kClientHasActivity = "This client has activity.  Cannot delete.";
inline constexpr const char* kNameHasActivity =
    "There is activity associated with the name.  You must first delete the \n"
    "activity before you can delete this name.";
inline constexpr const char* kDeleteName = "Delete '%s' From System?";

// Finding.
inline constexpr const char* kVendorNotFound = "%s Vendor Not Found";
inline constexpr const char* kClientNotFound = "Client Not Found";
inline constexpr const char* kNameNotFound = "Name Not Found";

// Entry screens adding or changing a payee.
inline constexpr const char* kAddAsOtherName =
    "%s will be added as an Other Name.  To add as a Vendor or Client, \n"
    "please use Vendor or Client edit.";

}  // namespace mb::names::text
