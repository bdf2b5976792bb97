/*
 * Builds trees of controls from skin XML. A path goes through LoadRoot, which parses each file
 * once into a process-wide cache and notes its folder; BoxElement then picks the element that
 * stands for the box. BuildElement makes a control from the tag, applies its attributes and, for a
 * box, recurses through AddChildren. The wide text of each element is kept in a second cache keyed
 * by the element's address, so the two caches are cleared together. A failed read leaves its
 * explanation in one shared string.
 */
#include "platform/ui/skin/skin_builder.h"

#include <tinyxml.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/string_util.h"
#include "platform/ui/controls/combo.h"
#include "platform/ui/controls/label.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/menu.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/controls/slider.h"
#include "platform/ui/controls/tab_box.h"
#include "platform/ui/controls/tile_box.h"
#include "platform/ui/controls/tree_view.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/skin/skin_xml.h"
#include "platform/ui/window/window.h"

namespace ui::skin {

namespace {

// Null becomes empty text, so through Attribute() an absent attribute and an empty one look the
// same.
std::wstring Wide(const char* text) { return text ? nbase::UTF8ToWide(text) : std::wstring(); }

std::wstring Attribute(const TiXmlElement* element, const char* name) {
  return Wide(element->Attribute(name));
}

// "a/b/item.xml" gives "a/b"; a path without a slash gives an empty folder.
std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Parsed skin files, kept for the process: item skins are read for every row.
std::map<std::wstring, std::unique_ptr<TiXmlDocument>>& DocumentCache() {
  // The documents are held by pointer, so storing one here leaves its elements at their addresses,
  // which ReadElements() uses as keys.
  static std::map<std::wstring, std::unique_ptr<TiXmlDocument>> cache;
  return cache;
}

// An element of a cached skin file as the controls take it: its tag, class and other
// attributes in wide text, in the file's order. An item skin is built for every row; its
// elements are read once.
struct ReadElement {
  std::wstring tag;
  std::wstring cls;
  // Tells class="" from no class attribute: cls is empty in both cases, but SetClass is called
  // only in the first.
  bool has_class = false;
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
};

// By element of the cached files: they live as long as the files do.
std::unordered_map<const TiXmlElement*, ReadElement>& ReadElements() {
  static std::unordered_map<const TiXmlElement*, ReadElement> elements;
  return elements;
}

// The reference stays valid while other elements are added, since an unordered_map does not move
// its entries on a rehash. It ends with ClearSkinCache().
const ReadElement& Read(const TiXmlElement* element) {
  auto [it, added] = ReadElements().try_emplace(element);
  if (!added) return it->second;
  ReadElement& read = it->second;
  read.tag = Wide(element->Value());
  if (const char* cls = element->Attribute("class")) {
    read.has_class = true;
    read.cls = Wide(cls);
  }
  for (const TiXmlAttribute* attr = element->FirstAttribute(); attr; attr = attr->Next()) {
    // Kept apart because ApplyAttributes must set the class first, wherever it stands in the
    // element.
    if (std::string_view(attr->Name()) == "class") continue;
    read.attributes.emplace_back(Wide(attr->Name()), Wide(attr->Value()));
  }
  return read;
}

using Factory = std::function<Control*()>;

// The outermost builder has depth 0. Nested ones run at depths 1 to 16, and a builder at 16 skips
// its Includes.
constexpr int kMaxIncludeDepth = 16;

// Tags of the global skin's resources, which may also stand in a window skin; they make no
// control.
bool IsResourceTag(const std::string& tag) {
  return tag == "Font" || tag == "TextColor" || tag == "Class" || tag == "Image";
}

// CreateByTag looks here first, so a window factory cannot replace one of these tags. Each call
// makes a new control that the caller owns.
const std::map<std::wstring, Factory>& BuiltinFactories() {
  static const std::map<std::wstring, Factory> factories = {
      {L"Control", [] { return new Control; }},
      {L"Box", [] { return new Box; }},
      {L"HBox", [] { return new HBox; }},
      {L"VBox", [] { return new VBox; }},
      {L"TabBox", [] { return new TabBox; }},
      {L"TileBox", [] { return new TileBox; }},
      {L"ScrollableBox", [] { return new ScrollableBox; }},
      {L"VScrollableBox", [] { return new ScrollableBox; }},
      {L"ListBox", [] { return new ListBox; }},
      {L"VListBox", [] { return new ListBox; }},
      {L"HListBox", [] { return new ListBox(new HLayout); }},
      {L"TileListBox", [] { return new TileListBox; }},
      {L"ListContainerElement", [] { return new ListContainerElement; }},
      {L"Label", [] { return new Label; }},
      {L"LabelBox", [] { return new LabelBox; }},
      {L"Button", [] { return new Button; }},
      {L"ButtonBox", [] { return new ButtonBox; }},
      {L"Option", [] { return new Option; }},
      {L"OptionBox", [] { return new OptionBox; }},
      {L"CheckBox", [] { return new CheckBox; }},
      {L"CheckBoxBox", [] { return new CheckBoxBox; }},
      {L"RichEdit", [] { return new RichEdit; }},
      {L"Combo", [] { return new Combo; }},
      {L"Slider", [] { return new Slider; }},
      {L"MenuElement", [] { return new MenuElement; }},
      {L"TreeView", [] { return new TreeView; }},
      {L"TreeNode", [] { return new TreeNode; }},
  };
  return factories;
}

std::wstring& LastReadErrorText() {
  static std::wstring error;
  return error;
}

// The XML reader's complaint with its place in the file.
std::string ParseError(const TiXmlDocument& doc) {
  // A document without an error gives empty text, which DescribeUnreadableFile words as "cannot be
  // read". The row is added only when TinyXML knows the place, as rows count from 1.
  std::string error = doc.ErrorDesc() ? doc.ErrorDesc() : "unreadable";
  if (doc.ErrorRow() > 0) error += " at line " + std::to_string(doc.ErrorRow());
  return error;
}

}  // namespace

void ClearSkinCache() {
  // The entries are keyed by addresses inside the cached documents. One left behind could match a
  // new element at a reused address and give it the old tag and attributes. Element pointers from
  // LoadRoot are also dead after this call.
  ReadElements().clear();
  DocumentCache().clear();
}

std::wstring LastReadError() { return LastReadErrorText(); }
// Replaces the previous text, so only the latest failure is kept; a later successful load in this
// builder does not clear it.
void SetLastReadError(std::wstring error) { LastReadErrorText() = std::move(error); }

std::wstring DescribeUnreadableFile(const std::wstring& what, const std::wstring& path,
                                    const std::string& parse_error) {
  const std::string narrow = nbase::WideToUTF8(path);
  // With an error_code the checks do not throw; a path that cannot be examined counts as missing.
  std::error_code ec;
  const std::wstring head = what + L" " + path;
  if (!std::filesystem::exists(narrow, ec)) return head + L" is missing";
  // A folder can pass the access check, so it is tested for separately.
  if (std::filesystem::is_directory(narrow, ec) || access(narrow.c_str(), R_OK) != 0) {
    return head + L" cannot be read";
  }
  if (parse_error.empty()) return head + L" cannot be read";
  return head + L" is not valid (" + nbase::UTF8ToWide(parse_error) + L")";
}

std::wstring DescribeUnusableFolder(const std::wstring& what, const std::wstring& path) {
  // Only this copy loses its trailing slashes: "skin//" is checked as "skin", while the message
  // shows the path as given. A lone "/" is kept.
  std::string narrow = nbase::WideToUTF8(path);
  // "x/" of a file is "not a directory", which would read as missing.
  while (narrow.size() > 1 && narrow.back() == '/') narrow.pop_back();
  std::error_code ec;
  const std::wstring head = what + L" " + path;
  if (!std::filesystem::exists(narrow, ec)) return head + L" is missing";
  if (!std::filesystem::is_directory(narrow, ec)) return head + L" is not a folder";
  // Files inside a folder can be opened only with search permission (X_OK); R_OK alone merely
  // lists their names.
  if (access(narrow.c_str(), R_OK | X_OK) != 0) return head + L" cannot be read";
  return L"";
}

// Looks at direct children only and passes over other tags, so it can run on a <Window> root that
// also holds controls. BuildWindow calls it for every window built, handing the same resources to
// GlobalManager again.
void RegisterGlobalResources(const TiXmlElement* element) {
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    std::string tag = child->ValueStr();
    if (tag == "Font") {
      FontInfo font;
      font.id = Attribute(child, "id");
      font.family = Attribute(child, "name");
      font.size = ParseInt(Attribute(child, "size"), 12);
      font.bold = ParseBool(Attribute(child, "bold"));
      font.italic = ParseBool(Attribute(child, "italic"));
      font.underline = ParseBool(Attribute(child, "underline"));
      GlobalManager::AddFont(font, ParseBool(Attribute(child, "default")));
    } else if (tag == "TextColor") {
      GlobalManager::AddTextColor(Attribute(child, "name"), Attribute(child, "value"));
    } else if (tag == "Class") {
      // Every attribute but the name is the class's attribute list.
      std::wstring list;
      for (const TiXmlAttribute* attr = child->FirstAttribute(); attr; attr = attr->Next()) {
        if (std::string(attr->Name()) == "name") continue;
        std::wstring value = Wide(attr->Value());
        // A value that contains a double quote is wrapped in single quotes, so its own quote does
        // not end it early. Otherwise width="10" height="20" comes out as the same text, each pair
        // followed by a space.
        wchar_t quote = value.find(L'"') == std::wstring::npos ? L'"' : L'\'';
        list += Wide(attr->Name()) + L"=" + quote + value + quote + L" ";
      }
      GlobalManager::AddClass(Attribute(child, "name"), list);
    }
  }
}

// The document is local and bypasses the cache, so each call reads the file afresh. On failure
// nothing has been registered.
bool SkinBuilder::LoadGlobalSkin(const std::wstring& path) {
  TiXmlDocument doc;
  const TiXmlElement* root =
      LoadSkinFile(doc, nbase::WideToUTF8(path)) ? doc.RootElement() : nullptr;
  if (!root) {
    SetLastReadError(DescribeUnreadableFile(L"the global skin file", path, ParseError(doc)));
    return false;
  }
  RegisterGlobalResources(root);
  return true;
}

SkinBuilder::SkinBuilder(CreateControlCallback window_factory) : window_factory_(std::move(window_factory)) {}

// Returns an element owned by the cache. A file that fails is not cached, so the next call tries
// it again, and folder_ then keeps its earlier value.
const TiXmlElement* SkinBuilder::LoadRoot(const std::wstring& path) {
  std::wstring full = GlobalManager::GetResFullPath(L"", path);
  auto& cache = DocumentCache();
  auto it = cache.find(full);
  if (it == cache.end()) {
    auto doc = std::make_unique<TiXmlDocument>();
    if (!LoadSkinFile(*doc, nbase::WideToUTF8(full)) || !doc->RootElement()) {
      SetLastReadError(DescribeUnreadableFile(L"the skin file", full, ParseError(*doc)));
      return nullptr;
    }
    it = cache.emplace(full, std::move(doc)).first;
  }
  // Set on a cache hit too, because one builder may read several files in turn. It comes from the
  // path as given, not from the full path used as the cache key.
  folder_ = FolderOf(path);
  return it->second->RootElement();
}

// Accepts null so that callers can pass LoadRoot's result straight in. Under a <Window> only the
// first non-resource child counts; later ones are not built.
const TiXmlElement* SkinBuilder::BoxElement(const TiXmlElement* root) const {
  if (!root) return nullptr;
  if (root->ValueStr() != "Window") return root;
  for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (!IsResourceTag(child->ValueStr())) return child;
  }
  return nullptr;
}

Box* SkinBuilder::BuildWindow(const std::wstring& path, Window* window) {
  const TiXmlElement* root = LoadRoot(path);
  if (!root) return nullptr;
  if (root->ValueStr() == "Window") {
    // Must come before BuildElement, because a control's class is applied as soon as the control
    // is made.
    RegisterGlobalResources(root);
    if (window) {
      // Each of these attributes is optional: an absent or empty one leaves the window's setting
      // alone.
      std::wstring size = Attribute(root, "size");
      if (!size.empty()) {
        UiSize s = ParseSize(size);
        window->SetInitSize(s.cx, s.cy);
      }
      std::wstring caption = Attribute(root, "caption");
      if (!caption.empty()) window->SetCaptionRect(ParseRect(caption));
      std::wstring min_info = Attribute(root, "mininfo");
      if (!min_info.empty()) {
        UiSize s = ParseSize(min_info);
        window->SetMinInfo(s.cx, s.cy);
      }
      std::wstring max_info = Attribute(root, "maxinfo");
      if (!max_info.empty()) {
        UiSize s = ParseSize(max_info);
        window->SetMaxInfo(s.cx, s.cy);
      }
      std::wstring text = Attribute(root, "text");
      if (!text.empty()) window->SetWindowText(text);
    }
  }
  const TiXmlElement* element = BoxElement(root);
  // A <Window> without a control ends here with null, though its resources and window attributes
  // have already been applied.
  if (!element) return nullptr;
  Control* control = BuildElement(element);
  // The cast also gives null for a null control, so an unknown tag leads to an empty box, not to
  // null.
  Box* box = dynamic_cast<Box*>(control);
  if (!box) {
    // A single control as the whole content: wrap it so the window always has a root box.
    box = new Box;
    if (control) box->Add(control);
  }
  return box;
}

// The given box takes the place of the file's top element, whose tag is not looked at; only its
// attributes and children are used. When the file cannot be used, the box is left untouched.
bool SkinBuilder::FillBox(Box* box, const std::wstring& path) {
  if (!box) return false;
  const TiXmlElement* element = BoxElement(LoadRoot(path));
  if (!element) return false;
  box->SetSkinFolder(folder_);
  ApplyAttributes(box, element);
  AddChildren(box, element);
  return true;
}

// Unlike BuildWindow, this does not wrap a top control that is no box: it is deleted and the
// result is null.
Box* SkinBuilder::CreateBox(const std::wstring& path) {
  const TiXmlElement* element = BoxElement(LoadRoot(path));
  if (!element) return nullptr;
  Control* control = BuildElement(element);
  if (auto* box = dynamic_cast<Box*>(control)) return box;
  delete control;
  return nullptr;
}

// Asks the built-in table, then the window's factory, then the program's. A null from the window's
// factory passes the tag on.
Control* SkinBuilder::CreateByTag(const std::wstring& tag) {
  const auto& factories = BuiltinFactories();
  auto it = factories.find(tag);
  if (it != factories.end()) return it->second();
  if (window_factory_) {
    if (Control* control = window_factory_(tag)) return control;
  }
  return GlobalManager::CreateControl(tag);
}

// Works with AddChildren in mutual recursion: a child has its folder, attributes and own children
// before it is added to its parent. Child elements of a control that is not a box are ignored.
Control* SkinBuilder::BuildElement(const TiXmlElement* element) {
  Control* control = CreateByTag(Read(element).tag);
  if (!control) return nullptr;  // an unknown tag is left out with its children
  control->SetSkinFolder(folder_);
  ApplyAttributes(control, element);
  if (auto* box = dynamic_cast<Box*>(control)) AddChildren(box, element);
  return control;
}

// Runs a second time on an included control, with the Include's attributes; "source" is then
// passed to SetAttribute like the others.
void SkinBuilder::ApplyAttributes(Control* control, const TiXmlElement* element) {
  // The class first, so the element's own attributes override it.
  const ReadElement& read = Read(element);
  if (read.has_class) control->SetClass(read.cls);
  for (const auto& [name, value] : read.attributes) control->SetAttribute(name, value);
}

void SkinBuilder::AddChildren(Box* parent, const TiXmlElement* element) {
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const std::string& tag = child->ValueStr();
    if (IsResourceTag(tag)) continue;
    if (tag == "Include") {
      // The included file's box joins this box as one child. A skin that includes itself,
      // directly or through others, stops at a bounded depth instead of recursing for ever.
      if (include_depth_ >= kMaxIncludeDepth) continue;
      // A separate builder, because LoadRoot changes folder_: the siblings after the Include must
      // still get this file's folder.
      SkinBuilder nested(window_factory_);
      nested.include_depth_ = include_depth_ + 1;
      // The source is looked up like a top-level path, without this file's folder in front. If it
      // cannot be loaded, the Include is skipped and the remaining children are still built.
      // Resources under an included <Window> are not registered.
      const TiXmlElement* included = nested.BoxElement(nested.LoadRoot(Attribute(child, "source")));
      Control* control = included ? nested.BuildElement(included) : nullptr;
      if (control) {
        ApplyAttributes(control, child);  // the Include's own attributes (name, size...) win
        parent->Add(control);
      }
      continue;
    }
    if (Control* control = BuildElement(child)) parent->Add(control);
  }
}

}  // namespace ui::skin
