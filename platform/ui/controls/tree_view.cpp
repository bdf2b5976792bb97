/*
 * Keeps a tree in a flat list: the rows are items of the view, while parent_node_ and children_
 * hold the shape. A new child's row goes after its parent's whole subtree, and expanding only
 * changes visibility. Removal has to take both the rows and the links.
 */
#include "platform/ui/controls/tree_view.h"

#include <algorithm>

#include "platform/ui/skin/attributes.h"

namespace ui {

std::wstring TreeNode::GetType() const { return L"TreeNode"; }

TreeView* TreeNode::GetTreeView() const { return dynamic_cast<TreeView*>(GetParent()); }

TreeNode* TreeNode::GetChildNode(size_t index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

TreeNode* TreeNode::LastDescendant() {
  return children_.empty() ? this : children_.back()->LastDescendant();
}

bool TreeNode::AddChildNode(TreeNode* child) {
  TreeView* tree = GetTreeView();
  if (!tree || !child) return false;
  // Looked up before the child joins children_, or LastDescendant would return the child itself,
  // which has no row yet. A node at row 3 with children at 4 and 5 gives 5, so the new row is 6.
  int after = tree->GetItemIndex(LastDescendant());
  child->parent_node_ = this;
  child->depth_ = depth_ + 1;
  children_.push_back(child);
  UiRect margin = child->GetMargin();
  // With an indent of 20, depth 2 starts at 40. A later change of the indent does not move nodes
  // already added.
  margin.left = tree->GetIndent() * child->depth_;
  child->SetMargin(margin, false);
  tree->AddAt(child, static_cast<size_t>(after + 1));
  child->SetVisible(expanded_ && IsOwnVisible());
  return true;
}

bool TreeNode::RemoveChildNode(TreeNode* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return false;
  TreeView* tree = GetTreeView();
  child->RemoveAllChildNodes();
  children_.erase(it);
  // Unlinked first, so that RemoveAt, reached through Remove, finds no parent entry to erase.
  child->parent_node_ = nullptr;
  if (tree) tree->Remove(child);
  return true;
}

void TreeNode::RemoveAllChildNodes() {
  while (!children_.empty()) RemoveChildNode(children_.back());
}

void TreeNode::SetExpand(bool expand) {
  if (expanded_ == expand) return;
  expanded_ = expand;
  for (TreeNode* child : children_) child->ShowSubtree(expand);
}

void TreeNode::ShowSubtree(bool show) {
  SetVisible(show);
  // A collapsed child keeps its own children hidden when its parent opens.
  for (TreeNode* child : children_) child->ShowSubtree(show && expanded_);
}

std::wstring TreeView::GetType() const { return L"TreeView"; }

void TreeView::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"indent") indent_ = skin::ParseInt(value, 20);
  else ListBox::SetAttribute(name, value);
}

bool TreeView::AddNode(TreeNode* node) { return Add(node); }

bool TreeView::RemoveAt(size_t index) {
  // Removing a node takes its subtree and its place in its parent node with it.
  if (auto* node = dynamic_cast<TreeNode*>(GetItemAt(index))) {
    if (TreeNode* parent = node->parent_node_) {
      parent->children_.erase(std::remove(parent->children_.begin(), parent->children_.end(), node),
                              parent->children_.end());
      node->parent_node_ = nullptr;
    }
    // Loops over a copy with the links cut, as each Remove comes back here for that child's own
    // subtree.
    std::vector<TreeNode*> children = node->children_;
    node->children_.clear();
    for (TreeNode* child : children) {
      child->parent_node_ = nullptr;
      Remove(child);
    }
    index = static_cast<size_t>(GetItemIndex(node));
  }
  return ListBox::RemoveAt(index);
}

}  // namespace ui
