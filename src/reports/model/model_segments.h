// The segments of the account model: one object per Segments row, a class per level (and,
// for object codes, per account type), the cost-centre groups accounts share and the
// totals segment that stands for the whole organisation.
//
// Handle -1 means "any" wherever handles are compared. A level whose width is 0 is not
// used: its segments have number -1 and an empty number text.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mb::reports::model {

// A row of Segments as the model keeps it.
struct SegmentData {
  int64_t handle = -1;
  int level = 0;
  int64_t number = -1;
  int width = 0;
  std::string name;
  std::string shortName;
  int controlsJournal = 0;
  bool suppressDetail = false;
  bool excludeFromAllocations = false;
  bool fasb117 = false;
  int64_t designator = 0;      // Allocate Salaries
  std::string designatorText;  // its name in the company's designator list
  int64_t receivableType = 0;  // from qxReceivableType, 0 when none
};

// TMirabookSegment and its classes by level: 1 TqxFund, 2 TqxCenter1, 3 TqxCenter2,
// 4 TqxCenter3, 5 an object-code class by account type, 6 TqxSubAccount.
class TMirabookSegment {
 public:
  // A segment of a level; object codes take their class from objectCodeType. Throws
  // "[TMirabookSegment.MakeNew] Invalid level: %d must be in range 1..6" for another level.
  static std::unique_ptr<TMirabookSegment> MakeNew(SegmentData data, int objectCodeType = 0);
  // An object code of an account type: 0-9 as the account classes; 10 or more throws
  // "Unknown ObjectCodeType in TMirabookSegment.MakeNewObjectCodeType".
  static std::unique_ptr<TMirabookSegment> MakeNewObjectCodeType(SegmentData data, int type);

  // The class name ("TqxFund", "TqxCurrentAssets"...) and, for object codes, the caption of
  // the account type ("Current Assets").
  const std::string& ClassName() const { return className_; }
  const std::string& Caption() const { return caption_; }
  // The object code's account type (0-9); -1 for other levels.
  int ObjectCodeType() const { return objectCodeType_; }

  // A grouped segment answers its group parent's handle, number and name.
  int64_t Handle() const { return parent_ ? parent_->Handle() : d_.handle; }
  int64_t Number() const { return parent_ ? parent_->Number() : d_.number; }
  const std::string& Name() const { return parent_ ? parent_->Name() : d_.name; }
  int64_t OwnHandle() const { return d_.handle; }
  // The segment's own name and number text, whatever it is grouped under.
  const std::string& OwnName() const { return d_.name; }
  std::string OwnNumberText() const;
  int Level() const { return d_.level; }
  int Width() const { return d_.width; }
  const std::string& ShortName() const { return d_.shortName; }
  int ControlsJournal() const { return d_.controlsJournal; }
  bool IsControlAccount() const { return d_.controlsJournal > 0; }
  bool SuppressDetail() const { return d_.suppressDetail; }
  bool ExcludeFromAllocations() const { return d_.excludeFromAllocations; }
  bool Fasb117() const { return d_.fasb117; }
  int64_t Designator() const { return d_.designator; }
  const std::string& DesignatorText() const { return d_.designatorText; }
  int64_t ReceivableType() const { return d_.receivableType; }

  // The number zero-padded to the level's width; "" for handle -1 or an unused level.
  std::string NumberText() const;
  // The handle in four hexadecimal digits, for sorting.
  std::string KeyText() const;
  // Number text, a blank, the name.
  std::string NumberNameText() const;

  void SetGroupParent(const TMirabookSegment* parent, std::string caption, std::string note);
  const TMirabookSegment* GroupParent() const { return parent_; }
  const std::string& GroupCaption() const { return groupCaption_; }
  const std::string& GroupNote() const { return groupNote_; }

 protected:
  TMirabookSegment(SegmentData data, std::string className, std::string caption, int ocType);

 private:
  SegmentData d_;
  std::string className_;
  std::string caption_;
  int objectCodeType_ = -1;
  const TMirabookSegment* parent_ = nullptr;
  std::string groupCaption_, groupNote_;
};

// The segment standing for the whole organisation when lines are totalled across funds.
class TMirabookTotalsSegment : public TMirabookSegment {
 public:
  TMirabookTotalsSegment();
};

// The cost centres 1-3 of an account; accounts with the same three share one group.
class TqxCostCenterGroup {
 public:
  TqxCostCenterGroup(int64_t handle, std::array<const TMirabookSegment*, 3> centers);
  int64_t Handle() const { return handle_; }
  const TMirabookSegment& Center(int i) const { return *centers_.at(i); }
  // The numbers of the used cost centres joined by "-"; the names likewise.
  std::string NumberText() const;
  std::string Name() const;
  std::string NumberNameText() const { return NumberText() + " " + Name(); }

 private:
  int64_t handle_;
  std::array<const TMirabookSegment*, 3> centers_;
};

// Every segment of a run, with lookup by handle and by level and handle.
class SegmentList {
 public:
  SegmentList();
  TMirabookSegment& Add(std::unique_ptr<TMirabookSegment> s);
  // A loaded segment by handle (real Segments rows and the system object codes).
  const TMirabookSegment* Find(int64_t handle) const;
  const TMirabookSegment* Find(int level, int64_t handle) const;
  // The same segment for changing its grouping (report sets group segments after loading).
  TMirabookSegment* FindForGrouping(int64_t handle);
  // A segment of a level for a handle the Segments table does not hold (-1 for unused
  // levels, 0 for an empty cost centre): created once, with no name.
  const TMirabookSegment& Placeholder(int level, int64_t handle, int width);
  // The group of three cost centres, created on first use.
  const TqxCostCenterGroup& Group(const TMirabookSegment* c1, const TMirabookSegment* c2,
                                  const TMirabookSegment* c3);
  const std::vector<std::unique_ptr<TqxCostCenterGroup>>& Groups() const { return groups_; }
  const TMirabookTotalsSegment& Totals() const { return totals_; }
  // Segments in load order (placeholders excluded).
  const std::vector<const TMirabookSegment*>& InLoadOrder() const { return order_; }
  int Count() const { return static_cast<int>(order_.size()); }
  void Clear();

 private:
  std::vector<std::unique_ptr<TMirabookSegment>> owned_;
  std::vector<const TMirabookSegment*> order_;
  std::unordered_map<int64_t, const TMirabookSegment*> byHandle_;
  std::map<std::pair<int, int64_t>, const TMirabookSegment*> byLevel_;
  std::map<std::array<int64_t, 3>, TqxCostCenterGroup*> groupByKey_;
  std::vector<std::unique_ptr<TqxCostCenterGroup>> groups_;
  TMirabookTotalsSegment totals_;
};

}  // namespace mb::reports::model
