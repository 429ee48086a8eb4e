/*
 * Implements the print-group node and tree operations. Each node owns its children through
 * unique_ptr and keeps a raw parent pointer, which Insert sets and Take clears. The tree holds an
 * invisible root whose children are the top nodes. Walk visits in pre-order with depth 0 for top
 * nodes, and ForEach, FindNumber and ToTreeData build on it. FromTreeData rebuilds a tree by
 * tracking the last node and its depth, and SetCheck pushes a state down and recomputes the
 * ancestors.
 */
#include "reports/sets/print_group_tree.h"

#include <algorithm>

#include "core/errors.h"
#include "core/format.h"

namespace mb::reports::sets {

// Splits at the first blank, so "4100 Salaries" gives the number "4100" and the name "Salaries".
std::string PrintGroupNode::Number() const {
  const size_t blank = text.find(' ');
  return blank == std::string::npos ? text : text.substr(0, blank);
}

std::string PrintGroupNode::Name() const {
  const size_t blank = text.find(' ');
  return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

// Counts ancestors minus one: top nodes, whose parent is the root, get 0, and the root gets -1.
int PrintGroupNode::Depth() const {
  int d = -1;
  for (const PrintGroupNode* p = parent; p; p = p->parent) ++d;
  return d;
}

// Top nodes and the root both give -1 even though top nodes sit in the root's children list.
int PrintGroupNode::IndexInParent() const {
  if (!parent || !parent->parent) return -1;
  const auto& kids = parent->children;
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i].get() == this) return static_cast<int>(i);
  return -1;
}

PrintGroupNode& PrintGroupNode::Add(std::string t, int c, int o, int k) {
  return Insert(children.size(), std::move(t), c, o, k);
}

// An index past the end appends. The returned reference stays valid when the vector grows, because
// only the owning pointers move.
PrintGroupNode& PrintGroupNode::Insert(size_t index, std::string t, int c, int o, int k) {
  auto node = std::make_unique<PrintGroupNode>();
  node->text = std::move(t);
  node->check = c;
  node->order = o;
  node->kind = k;
  node->parent = this;
  index = std::min(index, children.size());
  auto it = children.insert(children.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
  return **it;
}

// The returned node has no parent. A node that is not a direct child throws.
std::unique_ptr<PrintGroupNode> PrintGroupNode::Take(PrintGroupNode& child) {
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->get() != &child) continue;
    std::unique_ptr<PrintGroupNode> out = std::move(*it);
    children.erase(it);
    out->parent = nullptr;
    return out;
  }
  throw Error("The node is not a child of this node");
}

PrintGroupNode* PrintGroupNode::Child(std::string_view childText) const {
  for (const auto& c : children)
    if (EqualsNoCase(c->text, childText)) return c.get();
  return nullptr;
}

// Stable sort, so children with equal order numbers keep their current relative order.
void PrintGroupNode::SortChildren() {
  std::stable_sort(children.begin(), children.end(),
                   [](const auto& a, const auto& b) { return a->order < b->order; });
}

PrintGroupTree::PrintGroupTree() : root_(std::make_unique<PrintGroupNode>()) {
  root_->kind = kSegmentNode;
}
PrintGroupTree::PrintGroupTree(PrintGroupTree&&) noexcept = default;
PrintGroupTree& PrintGroupTree::operator=(PrintGroupTree&&) noexcept = default;
PrintGroupTree::~PrintGroupTree() = default;

// Prefers the first top node of kind kObjectCodesNode and falls back to the first top whose text
// matches.
PrintGroupNode* PrintGroupTree::ObjectCodes() const {
  for (const auto& t : root_->children)
    if (t->kind == kObjectCodesNode) return t.get();
  return root_->Child(kObjectCodesText);
}

// The root itself, and its kind, survive Clear.
void PrintGroupTree::Clear() { root_->children.clear(); }

namespace {

// Pre-order: each node is visited before its children, with the depth passed in.
void Walk(PrintGroupNode& node, int depth, const std::function<void(PrintGroupNode&, int)>& visit) {
  for (const auto& c : node.children) {
    visit(*c, depth);
    Walk(*c, depth + 1, visit);
  }
}

// Add sets each copy's parent pointer, so the cloned tree is self-contained.
void CopyChildren(const PrintGroupNode& from, PrintGroupNode& to) {
  for (const auto& c : from.children) {
    PrintGroupNode& n = to.Add(c->text, c->check, c->order, c->kind);
    CopyChildren(*c, n);
  }
}

// Reads a decimal number up to "|"; -1 when the field is empty or not a number.
int ReadField(std::string_view line, size_t& pos, bool& present) {
  // Without a further '|' there is no field: present is false and pos is left where it was.
  const size_t bar = line.find('|', pos);
  if (bar == std::string_view::npos) {
    present = false;
    return -1;
  }
  present = true;
  std::string_view f = line.substr(pos, bar - pos);
  pos = bar + 1;
  // An empty field, a lone '-', a non-digit or a value over 1000000000 gives -1, the same as a
  // stored -1. The limit also keeps the cast to int in range.
  if (f.empty()) return -1;
  bool neg = false;
  size_t i = 0;
  if (f[0] == '-') {
    neg = true;
    i = 1;
  }
  if (i >= f.size()) return -1;
  int64_t v = 0;
  for (; i < f.size(); ++i) {
    if (f[i] < '0' || f[i] > '9') return -1;
    v = v * 10 + (f[i] - '0');
    if (v > 1000000000) return -1;
  }
  return static_cast<int>(neg ? -v : v);
}

}  // namespace

void PrintGroupTree::ForEach(const std::function<void(PrintGroupNode&, int)>& visit) const {
  Walk(*root_, 0, visit);
}

PrintGroupNode* PrintGroupTree::FindNumber(std::string_view number) const {
  PrintGroupNode* found = nullptr;
  ForEach([&](PrintGroupNode& n, int) {
    if (!found && n.Number() == number) found = &n;
  });
  return found;
}

PrintGroupTree PrintGroupTree::Clone() const {
  PrintGroupTree t;
  CopyChildren(*root_, t.Root());
  return t;
}

// A depth-1 node that is checked, with order 3 and kind 0, and text "4100 Salaries" gives
// "\t2|3|0|4100 Salaries\r\n".
std::string PrintGroupTree::ToTreeData() const {
  std::string out;
  ForEach([&](PrintGroupNode& n, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
    out += Sprintf("%d|%d|%d|", n.check, n.order, n.kind);
    out += n.text;
    out += "\r\n";
  });
  return out;
}

// Lines are split at LF with a trailing CR dropped, and blank lines are skipped but still counted
// for error line numbers.
PrintGroupTree PrintGroupTree::FromTreeData(std::string_view data) {
  PrintGroupTree tree;
  PrintGroupNode* last = nullptr;
  int lastDepth = -1;
  int lineNo = 0;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    std::string_view line = data.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trim(line).empty()) continue;
    size_t pos = 0;
    while (pos < line.size() && (line[pos] == '\t' || line[pos] == ' ')) ++pos;
    // Depth is the count of leading tabs and blanks alike. The first non-blank line must have
    // depth 0, since lastDepth starts at -1.
    const int depth = static_cast<int>(pos);
    if (depth > lastDepth + 1)
      throw Error(
          Sprintf("Invalid TreeData line %d: it is more than one level below the line "
                  "before it",
                  lineNo));
    // Up to three numbers are read. The first field without a '|' ends the reading, and the rest
    // of the line becomes the text, so "Funds" alone gives the numbers -1, -1, -1.
    int numbers[3] = {-1, -1, -1};
    for (int& v : numbers) {
      bool present = false;
      const size_t before = pos;
      v = ReadField(line, pos, present);
      if (!present) {
        pos = before;
        break;
      }
    }
    // The code climbs from the last node by lastDepth - depth + 1 levels. A depth-1 line after a
    // depth-2 node climbs twice and becomes a child of the depth-0 node.
    PrintGroupNode* parent = &tree.Root();
    if (depth > 0) {
      parent = last;
      for (int d = lastDepth; d >= depth; --d) parent = parent->parent;
    }
    last = &parent->Add(std::string(line.substr(pos)), numbers[0], numbers[1], numbers[2]);
    lastDepth = depth;
  }
  return tree;
}

namespace {

void CheckDown(PrintGroupNode& node, int check) {
  node.check = check;
  for (auto& c : node.children) CheckDown(*c, check);
}

}  // namespace

// Ancestors are recomputed from the nearest upward, stopping below the root. A parent whose
// children are all checked is checked; one with any checked or partly checked child is partly
// checked; otherwise it is unchecked. Any state other than checked or partly checked counts as
// unchecked.
void PrintGroupTree::SetCheck(PrintGroupNode& node, bool checked) {
  CheckDown(node, checked ? kChecked : kUnchecked);
  for (PrintGroupNode* p = node.parent; p && p->parent; p = p->parent) {
    bool any = false, all = true;
    for (const auto& c : p->children) {
      if (c->check == kChecked)
        any = true;
      else if (c->check == kPartlyChecked)
        any = true, all = false;
      else
        all = false;
    }
    p->check = all ? kChecked : any ? kPartlyChecked : kUnchecked;
  }
}

}  // namespace mb::reports::sets
