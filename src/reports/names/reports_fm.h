// The payables and receivables reports as the launch windows and the command line run
// them.
//
// TdmReportsFm holds the report layouts, the header parameters (the texts each report
// prints in its header, stored at every Print) and the print operation: it computes the
// report's table through TdmRptsIntf and hands back the report, empty when there is
// nothing to print. TdmRptsIntf is the thin layer with one operation per report that
// passes its parameters on to TdmNamesReports (the aging and the client detail get a
// computing object of their own for each run).
#pragma once

#include <memory>
#include <string>

#include "company/company_services.h"
#include "core/date.h"
#include "reports/names/aging_report.h"
#include "reports/names/names_reports.h"
#include "reports/report.h"

namespace mb::reports {

enum class NameReportKind {
  ApAging,
  ArAging,
  ApSubsidiary,
  ArSubsidiary,
  VendorDetail,
  ClientDetail,
  Billing,
  VendorSummaryList,
  VendorDetailList,
  ClientSummaryList,
  ClientDetailList,
};

// The side (payables for the vendor reports) of a kind.
NameSide SideOf(NameReportKind kind);
// The report title ("Accounts Payable Aging Report").
std::string NameReportTitle(NameReportKind kind);

// What a launch window's Print asks for.
struct NameReportRequest {
  NameReportKind kind = NameReportKind::ApAging;
  NameRange range;
  int64_t account = 0;  // the payables or receivables control account
  Date through, start, end, ytdStart, ytdEnd;
  std::string typeCode;  // billing summary: R, E, C or M
  bool sortByName = false;
};

// The texts the report headers print, as the window's fields showed them.
struct NameReportHeader {
  std::string vendorStart, vendorEnd, clientStart, clientEnd;
  std::string throughDate, startDate, endDate, ytdStart, ytdEnd;
  std::string typeCode, apAccount, arAccount, sortCaption;
};

class TdmRptsIntf {
 public:
  explicit TdmRptsIntf(TdmNamesReports& names) : names_(names) {}
  std::shared_ptr<store::MemTable> Aging(company::CompanyServices& services, NameSide side,
                                         int64_t account, Date through, const NameRange& range);
  std::shared_ptr<store::MemTable> Subsidiary(NameSide side, int64_t account, Date through,
                                              const NameRange& range) {
    return names_.SubsidiaryLedger(side, account, through, range);
  }
  NameDetail VendorDetail(const NameRange& range, Date start, Date end) {
    return names_.VendorDetail(range, start, end);
  }
  NameDetail ClientDetail(company::CompanyServices& services, const NameRange& range, Date start,
                          Date end, int64_t account);
  std::shared_ptr<store::MemTable> Billing(const NameRange& range, Date p1, Date p2,
                                           const std::string& code, Date y1, Date y2) {
    return names_.BillingSummary(range, p1, p2, code, y1, y2);
  }
  std::shared_ptr<store::MemTable> VendorList(const NameRange& range, bool byName) {
    return names_.VendorListing(range, byName);
  }
  std::shared_ptr<store::MemTable> ClientList(const NameRange& range, bool byName) {
    return names_.ClientListing(range, byName);
  }

 private:
  TdmNamesReports& names_;
};

class TdmReportsFm {
 public:
  explicit TdmReportsFm(company::CompanyServices& services);

  TdmNamesReports& NamesReports() { return names_; }
  TdmRptsIntf& RptsIntf() { return intf_; }
  const NameReportHeader& Header() const { return header_; }
  // Set by the window before it prints; Print sets it from the request when not.
  void SetHeader(NameReportHeader h) {
    header_ = std::move(h);
    headerSet_ = true;
  }

  // Computes the request's table and returns the report (IsEmpty(): "There is nothing to
  // print."). Errors of the computation propagate as mb::Error with their message.
  std::shared_ptr<Report> Print(const NameReportRequest& request);

  // The header texts of a request, dates as mm/dd/yyyy and accounts as "number name".
  NameReportHeader HeaderOf(const NameReportRequest& request);
  static ReportDefinition Layout(NameReportKind kind);

 private:
  company::CompanyServices& services_;
  TdmNamesReports names_;
  TdmRptsIntf intf_;
  NameReportHeader header_;
  bool headerSet_ = false;
};

}  // namespace mb::reports
