// TModifiedTest: decides whether the transaction an entry screen shows has been changed and
// must be saved before the screen moves on.
//
// Fed every field change of the module's header and lines datasets (TrackChange):
//   1. nothing happens while tracking is off, or for calculated and lookup fields;
//   2. while the engine loads a transaction into the datasets, Modified becomes false;
//   3. otherwise Modified becomes true when the shown transaction is stored already, or the
//      engine navigates by journal class, or the field is not the header's control account.
// So on a new transaction choosing the bank, payables or receivables account alone does not
// make it modified.
#pragma once

#include "journal/src_jrnl.h"
#include "store/dataset.h"

namespace mb::journal {

class TModifiedTest {
 public:
  explicit TModifiedTest(TqxSrcJrnl& engine) : engine_(engine) {}

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  bool Tracking() const { return tracking_; }
  void SetTracking(bool on) { tracking_ = on; }

  void TrackChange(const store::Dataset& sender, const store::Field* field);
  // Not modified, tracking on: after every load, save, navigation and new transaction.
  void ResetModified() {
    modified_ = false;
    tracking_ = true;
  }
  // The engine is reading a transaction into the datasets (its navigator is paused).
  bool EngineLoading() const { return !engine_.Navigator().Enabled(); }

 private:
  TqxSrcJrnl& engine_;
  bool modified_ = false;
  bool tracking_ = false;
};

}  // namespace mb::journal
