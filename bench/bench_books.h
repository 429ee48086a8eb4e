// Books for the journal benchmarks and the large-books generator: an organization with ten
// funds and a chart of departments and object codes linked in every fund (by default two
// departments and six object codes: 120 accounts plus each fund's three system accounts),
// books closed 12/31/2025, in a data root of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/progress.h"
#include "core/scripted_prompts.h"
#include "core/settings.h"
#include "journal/posting.h"

namespace mb::bench {

// The departments and object codes linked in every fund.
struct ChartShape {
  struct ObjectCode {
    int64_t number = 0;
    int controls = 0;  // 1: a bank, 3: payables
  };
  std::vector<int64_t> departments;
  std::vector<ObjectCode> objectCodes;

  // Departments 100 and 200; object codes 1010 (bank), 2010 (payables), 5010, 6010, 6100,
  // 6200.
  static ChartShape Small();
  // `departments` departments 100, 110, ... and 60 object codes: ten assets (banks 1010 and
  // 1020), seven liabilities (payables 2010), three net assets, 14 revenues 5010-5140 and
  // 26 expenses 6010-6260. With 20 departments, 12,000 accounts.
  static ChartShape Large(int departments = 20);
};

class BenchBooks {
 public:
  static constexpr int kFunds = 10;

  // Creates the data root (emptied first) with the organization and its chart.
  explicit BenchBooks(const std::filesystem::path& root,
                      const ChartShape& shape = ChartShape::Small());
  // Opens books made before in that data root.
  BenchBooks(const std::filesystem::path& root, bool existing);

  company::CompanyServices& Services() { return *services_; }
  ScriptedPrompts& Prompts() { return prompts_; }

  // Check number i: five lines over three funds (the bank's fund and the next two), dated
  // within the two years after the books closed.
  static journal::PostRequest Check(int64_t i);
  // The same checks as a journal file of transactions first .. first + count - 1.
  static std::string JournalCsv(int64_t first, int64_t count);

 private:
  void Open();
  std::filesystem::path root_;
  Registry registry_;
  ScriptedPrompts prompts_;
  NullProgress progress_;
  NullLog log_;
  std::unique_ptr<company::CompanyServices> services_;
};

}  // namespace mb::bench
