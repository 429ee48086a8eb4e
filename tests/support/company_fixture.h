// A small company in a temporary data root, for tests that need open books.
//
// The fixture owns the temporary directories, the settings, scripted prompts and the
// company services; Create() makes and opens a company with the setup defaults unless
// options say otherwise.
#pragma once

#include <memory>

#include "company/company_creation.h"
#include "company/company_services.h"
#include "core/diagnostic_log.h"
#include "core/progress.h"
#include "core/scripted_prompts.h"
#include "core/settings.h"
#include "support/temp_dir.h"

namespace mb::test {

class CompanyFixture {
 public:
  CompanyFixture();
  ~CompanyFixture();

  // Creates and opens a company; fails the test when it is refused.
  int64_t Create(const std::string& name = "Test Org",
                 company::NewCompanyOptions options = {});
  // A second set of services on the same data root (another running copy).
  std::unique_ptr<company::CompanyServices> NewServices();

  company::CompanyServices& Services() { return *services_; }
  ScriptedPrompts& Prompts() { return prompts_; }
  Registry& GetRegistry() { return registry_; }
  const std::filesystem::path& DataRoot() const { return dataRoot_; }
  const std::filesystem::path& ConfigDir() const { return configDir_; }
  store::Database& Books() { return services_->CompanyDb(); }

 private:
  TempDir temp_;
  std::filesystem::path dataRoot_, configDir_;
  Registry registry_;
  ScriptedPrompts prompts_;
  NullProgress progress_;
  NullLog log_;
  std::unique_ptr<company::CompanyServices> services_;
};

}  // namespace mb::test
