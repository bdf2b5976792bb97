// ui::TreeView and ui::TreeNode: a list whose rows form a tree. A node's children are rows
// placed after it, indented by their depth, shown while the node is expanded.
// Skin (TreeView): indent (pixels per level, 20 by default).
#pragma once

#include <vector>

#include "platform/ui/controls/list_box.h"

namespace ui {

class TreeView;

class TreeNode : public ListContainerElement {
 public:
  std::wstring GetType() const override;

  // Adds `child` as this node's last child (the tree view owns it). The node must be in a
  // tree view already.
  bool AddChildNode(TreeNode* child);
  bool RemoveChildNode(TreeNode* child);
  void RemoveAllChildNodes();
  size_t GetChildNodeCount() const { return children_.size(); }
  TreeNode* GetChildNode(size_t index) const;
  TreeNode* GetParentNode() const { return parent_node_; }
  int GetDepth() const { return depth_; }
  bool IsExpand() const { return expanded_; }
  void SetExpand(bool expand);

 private:
  friend class TreeView;
  TreeView* GetTreeView() const;
  // The last row of this node's subtree.
  TreeNode* LastDescendant();
  void ShowSubtree(bool show);

  TreeNode* parent_node_ = nullptr;
  std::vector<TreeNode*> children_;
  int depth_ = 0;
  bool expanded_ = true;
};

class TreeView : public ListBox {
 public:
  std::wstring GetType() const override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  // Adds a top-level node at the end.
  bool AddNode(TreeNode* node);
  int GetIndent() const { return indent_; }
  bool RemoveAt(size_t index) override;

 private:
  int indent_ = 20;
};

}  // namespace ui
