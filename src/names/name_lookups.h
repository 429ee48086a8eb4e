// The lookup lists of the name screens, read from the company's template tables: payment
// terms (qxVTerms_V1, shared by vendors and clients) and the 1099 boxes (qxV1099_v1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.h"

namespace mb::names {

struct PaymentTerm {
  int64_t id = 0;        // Pkey_ID
  std::string termType;  // the label shown in lists ("Net 30")
  int64_t daysToNet = 0;
};

struct Box1099 {
  std::string id;  // box number ("7")
  std::string description;
};

// Every payment term, ordered by TermType.
std::vector<PaymentTerm> ListTerms(store::Database& books);
// Every 1099 box, ordered by description.
std::vector<Box1099> List1099Boxes(store::Database& books);

std::optional<PaymentTerm> FindTerm(store::Database& books, int64_t id);
// A term by its label (case ignored) or by its id written in decimal.
std::optional<PaymentTerm> FindTermByText(store::Database& books, std::string_view text);
// A box by its number or by its description (case ignored).
std::optional<Box1099> Find1099Box(store::Database& books, std::string_view text);

}  // namespace mb::names
