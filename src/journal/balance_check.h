// TBalanceCheck: does the header amount of an entry module equal the sum of its lines?
#pragma once

#include <string>

#include "core/money.h"
#include "store/dataset.h"

namespace mb::journal {

class TBalanceCheck {
 public:
  TBalanceCheck(store::Dataset& master, store::Dataset& detail, std::string masterFieldName,
                std::string detailFieldName)
      : master_(master),
        detail_(detail),
        MasterFieldName(std::move(masterFieldName)),
        DetailFieldName(std::move(detailFieldName)) {}

  // The sum of the line amounts equals the header amount, exactly. A line being edited or
  // inserted first gets amount 0 and is posted (the caller is about to fill it with the
  // remainder). Errors come back as "Error %s raised in TBalanceCheck.InBalance".
  bool InBalance();
  // The sum of the line amounts, with the same treatment of the line being edited.
  Money DetailTotal();

 private:
  Money Sum();
  store::Dataset& master_;
  store::Dataset& detail_;

 public:
  std::string MasterFieldName;
  std::string DetailFieldName;
};

}  // namespace mb::journal
