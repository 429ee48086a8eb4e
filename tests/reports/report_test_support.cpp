/*
 * Builds small fixtures for the report tests. MakeTable adds every field before opening the table,
 * appends the rows after it, then rewinds to the first record so callers can read without moving
 * the cursor. ItemsNamed and ItemsOf return pointers into a laid-out page's items, selected by
 * element name (text items only) or by band.
 */
#include "report_test_support.h"

namespace mb::test {

std::shared_ptr<store::MemTable> MakeTable(const std::vector<store::FieldDef>& fields,
                                           const std::vector<std::vector<Value>>& rows) {
  auto t = std::make_shared<store::MemTable>("data");
  for (const auto& f : fields) t->AddField(f);
  t->Open();
  for (const auto& r : rows) t->AppendRecord(r);
  t->First();
  return t;
}

std::vector<const reports::PlacedItem*> ItemsNamed(const reports::LaidOutPage& page,
                                                   const std::string& name) {
  std::vector<const reports::PlacedItem*> out;
  for (const auto& item : page.items)
    if (item.name == name && item.kind == reports::ItemKind::Text) out.push_back(&item);
  return out;
}

std::vector<const reports::PlacedItem*> ItemsOf(const reports::LaidOutPage& page,
                                                reports::BandKind band) {
  std::vector<const reports::PlacedItem*> out;
  for (const auto& item : page.items)
    if (item.band == band) out.push_back(&item);
  return out;
}

}  // namespace mb::test
