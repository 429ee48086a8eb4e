// Small helpers the entry data modules share.
#pragma once

#include <string>

#include "store/dataset.h"

namespace mb::entry {

// Sets a flag for a scope and puts back what it was.
class Hold {
 public:
  Hold(bool& slot, bool value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~Hold() { slot_ = saved_; }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  bool& slot_;
  bool saved_;
};

// Sets one field of the current record, opening and posting the edit unless one is open.
inline void SetField(store::Dataset& ds, const std::string& field, const Value& v) {
  const bool started = !ds.Editing();
  if (started) ds.Edit();
  ds.FieldByName(field).Set(v);
  if (started) ds.Post();
}

}  // namespace mb::entry
