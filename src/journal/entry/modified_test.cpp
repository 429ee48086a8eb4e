/*
 * Decides from each field change of the engine's datasets whether the shown transaction needs
 * saving, comparing the header's stored handle and the changed field against the engine's linking
 * and control fields.
 */
#include "journal/entry/modified_test.h"

#include "core/format.h"

namespace mb::journal {

void TModifiedTest::TrackChange(const store::Dataset& sender, const store::Field* field) {
  if (!tracking_ || !field || !field->IsData()) return;
  // Loading clears any earlier modification rather than just ignoring the change, so the fields a
  // load writes never count as edits.
  if (EngineLoading()) {
    modified_ = false;
    return;
  }
  store::Dataset* header = engine_.DataSets.Control;
  int64_t hThis = 0;
  if (header && header->Active()) {
    if (store::Field* f = header->FindField(engine_.LinkingFields.hThisTransaction))
      hThis = f->AsInteger();
  }
  const bool controlAccount =
      &sender == header && EqualsNoCase(field->Name(), engine_.ControlFields.AccountNumber);
  if (hThis > 0 || engine_.UseJrnlClassToNavigate() || !controlAccount) modified_ = true;
}

}  // namespace mb::journal
