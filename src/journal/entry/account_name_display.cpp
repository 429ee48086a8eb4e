/*
 * Builds the "number name" text of each line's account from the shared chart cache and writes it
 * into a calculated field. Initialize binds the lines dataset and field names, and UpdateDisplay,
 * called during calculation, looks the text up through DisplayText.
 */
#include "journal/entry/account_name_display.h"

#include "core/errors.h"

namespace mb::journal {

void TAccountNameDisplayManager::Initialize(store::Dataset& lines, std::string nameField,
                                            std::string accountField) {
  lines_ = &lines;
  nameField_ = std::move(nameField);
  accountField_ = std::move(accountField);
}

std::string TAccountNameDisplayManager::DisplayText(int64_t account) {
  // Handles of zero or below, and companies without definitions, give "" without touching the
  // cache.
  if (account <= 0 || !services_.HasDefinitions()) return {};
  accounts::ChartCache& cache = services_.ChartOfAccountsCache();
  const auto& entries = cache.Entries(services_.CompanyDb(), services_.Definitions(), false);
  // The map is rebuilt on the first call and whenever the cache's generation changes, so an edited
  // chart shows its new texts. loaded_ forces the first build even when the generation equals the
  // initial 0.
  if (!loaded_ || generation_ != cache.Generation()) {
    texts_.clear();
    for (const auto& e : entries) texts_[e.handle] = accounts::TqxAccountListing::ListText(e);
    generation_ = cache.Generation();
    loaded_ = true;
  }
  const auto it = texts_.find(account);
  return it == texts_.end() ? std::string() : it->second;
}

void TAccountNameDisplayManager::UpdateDisplay() {
  if (!lines_)
    throw Error(
        "You must call AccountNameDisplayManager.Initialize in the OnCreate event of this data "
        "module");
  // Outside the calculated-fields state the method does nothing, even though the dataset is bound.
  if (lines_->State() != store::DatasetState::CalcFields) return;
  const int64_t account = lines_->FieldByName(accountField_).AsInteger();
  if (account <= 0) return;
  const std::string text = DisplayText(account);
  // An unknown account leaves the name field as it was.
  if (!text.empty()) lines_->FieldByName(nameField_).Set(Value(text));
}

}  // namespace mb::journal
