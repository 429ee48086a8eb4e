/*
 * Builds the test company's services over a temporary data root and configuration directory, and
 * creates companies through them with a fixed current date.
 */
#include "support/company_fixture.h"

#include <gtest/gtest.h>

namespace mb::test {

CompanyFixture::CompanyFixture()
    : dataRoot_(temp_ / "qxadata"), configDir_(temp_ / "config"), registry_(configDir_) {
  // Prompts with no scripted answer answer No.
  prompts_.SetDefaultAnswer(Answer::No);
  services_ = NewServices();
}

CompanyFixture::~CompanyFixture() = default;

std::unique_ptr<company::CompanyServices> CompanyFixture::NewServices() {
  company::ProgramContext ctx{configDir_, dataRoot_, registry_, prompts_, progress_, log_};
  return std::make_unique<company::CompanyServices>(std::move(ctx));
}

int64_t CompanyFixture::Create(const std::string& name, company::NewCompanyOptions options) {
  options.name = name;
  // A refusal fails the test, shows the last prompt text and returns handle 0.
  auto made = company::CreateCompany(*services_, options, Date::Ymd(2026, 6, 15));
  EXPECT_TRUE(made.has_value()) << prompts_.LastText();
  return made ? made->handle : 0;
}

}  // namespace mb::test
