// The items that model segments and accounts while accounts are linked: a segment value
// of one level (TLinkSegment), an object code with its sub accounts (TObjectCode), a sub
// account (TSubAccount), an account made of them (TJournalAccount), and the named lists
// that hold them (TCustomJournalItemList).
//
// Items are shared: a list holds its items by shared pointer, every item knows the lists
// it is in, and an item is freed when the last list (and any other holder) lets it go.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/account_structure.h"

namespace mb::journal {

class TCustomJournalItemList;

class TCustomJournalItem {
 public:
  TCustomJournalItem(int64_t handle, std::string number, std::string name);
  virtual ~TCustomJournalItem();
  TCustomJournalItem(const TCustomJournalItem&) = delete;
  TCustomJournalItem& operator=(const TCustomJournalItem&) = delete;

  int64_t Handle() const { return handle_; }
  const std::string& Number() const { return number_; }
  const std::string& Name() const { return name_; }
  // "%s %s" of number and name.
  virtual std::string DisplayText() const;
  // The lists the item is in.
  const std::vector<const TCustomJournalItemList*>& Lists() const { return lists_; }

 private:
  friend class TCustomJournalItemList;
  int64_t handle_;
  std::string number_;
  std::string name_;
  std::vector<const TCustomJournalItemList*> lists_;
};

// A value of one segment level; number is the zero-padded SegmentNumber.
class TLinkSegment : public TCustomJournalItem {
 public:
  TLinkSegment(int level, int64_t handle, int64_t segmentNumber, std::string number,
               std::string name, std::string shortName);
  int Level() const { return level_; }
  int64_t SegmentNumber() const { return segmentNumber_; }
  const std::string& ShortName() const { return shortName_; }
  // Whether the object code may be deleted: it has no postings. Only object codes may be
  // asked ("Call to CanBeDeletedObjectCode with a SegmentType other than Object Code").
  bool CanBeDeletedObjectCode(bool hasPostings) const;

 private:
  int level_;
  int64_t segmentNumber_;
  std::string shortName_;
};

class TSubAccount;

class TObjectCode : public TLinkSegment {
 public:
  using TLinkSegment::TLinkSegment;
  const std::vector<std::shared_ptr<TSubAccount>>& SubAccounts() const { return subAccounts_; }
  void AddSubAccount(std::shared_ptr<TSubAccount> sub);

 private:
  std::vector<std::shared_ptr<TSubAccount>> subAccounts_;
};

class TSubAccount : public TLinkSegment {
 public:
  TSubAccount(int64_t handle, int64_t segmentNumber, std::string number, std::string name,
              std::string shortName, const std::shared_ptr<TObjectCode>& objectCode);
  // The object code; nullptr once it is gone.
  std::shared_ptr<TObjectCode> ObjectCode() const { return objectCode_.lock(); }
  // "%s-%s %s %s": object code number, own number, object code name, own name.
  std::string DisplayText() const override;

 private:
  std::weak_ptr<TObjectCode> objectCode_;
};

// An account: a fund, a cost-centre group (one value per level, nullptr for a level not
// used or the default cost centre), an object code and an optional sub account.
class TJournalAccount : public TCustomJournalItem {
 public:
  struct Parts {
    std::shared_ptr<TLinkSegment> fund;
    std::array<std::shared_ptr<TLinkSegment>, 3> costCenters;
    std::shared_ptr<TObjectCode> objectCode;
    std::shared_ptr<TSubAccount> subAccount;
  };
  // defs: the company's segment definitions, for the widths of default cost centres and
  // the sub-account mask.
  TJournalAccount(int64_t handle, Parts parts, const std::array<accounts::SegmentDef, 6>& defs);

  const Parts& GetParts() const { return parts_; }
  // The cost centres' numbers joined by "-" (zeros for a default cost centre).
  std::string CostCenterGroupNumber() const;
  // "%s-%s-%s" of fund, cost-centre group and object code, then "-%s" with the sub account.
  std::string DisplayText() const override;
  // The stored form: the shown text without "-"; the sub-account mask appended when the
  // company uses sub accounts and the account has none.
  std::string StoredNumber() const;
  // The six segment handles (0 for a default cost centre, -1 for levels not used).
  std::array<int64_t, 6> SegmentHandles() const;

 private:
  Parts parts_;
  std::array<accounts::SegmentDef, 6> defs_;
};

class TCustomJournalItemList {
 public:
  explicit TCustomJournalItemList(std::string name = {});
  ~TCustomJournalItemList();
  TCustomJournalItemList(const TCustomJournalItemList&) = delete;
  TCustomJournalItemList& operator=(const TCustomJournalItemList&) = delete;

  const std::string& Name() const { return name_; }
  // Adds an item ("You have attempted to add a nil object to a CustomJournalItemList").
  void Add(std::shared_ptr<TCustomJournalItem> item);
  // Adds an item to a list that must exist ("Items is not assigned in
  // TCustomJournalItemList.AddSegment").
  static void AddSegment(TCustomJournalItemList* items, std::shared_ptr<TCustomJournalItem> item);
  void Remove(const TCustomJournalItem* item);
  void Clear();
  size_t Count() const { return items_.size(); }
  const std::shared_ptr<TCustomJournalItem>& At(size_t i) const { return items_.at(i); }
  const std::vector<std::shared_ptr<TCustomJournalItem>>& Items() const { return items_; }
  // The item with a handle, or nullptr.
  std::shared_ptr<TCustomJournalItem> Find(int64_t handle) const;

 private:
  std::string name_;
  std::vector<std::shared_ptr<TCustomJournalItem>> items_;
};

}  // namespace mb::journal
