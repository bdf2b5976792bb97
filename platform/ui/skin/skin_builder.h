// Private to the toolkit: builds controls from skin files (TinyXML).
#pragma once

#include <string>

#include "platform/ui/core/global_manager.h"

class TiXmlElement;

namespace ui {
class Box;
class Control;
class Window;
}

namespace ui::skin {

class SkinBuilder {
 public:
  // `window_factory` answers unknown tags before the program's global factory.
  explicit SkinBuilder(CreateControlCallback window_factory = nullptr);

  // Reads the window skin at `path` (relative to the theme folder): applies the <Window>
  // attributes to `window` (when not null) and returns the root box, or null.
  Box* BuildWindow(const std::wstring& path, Window* window);
  // Item skins (see GlobalManager::FillBox / CreateBox).
  bool FillBox(Box* box, const std::wstring& path);
  Box* CreateBox(const std::wstring& path);

  // Reads the global skin file (fonts, colours, classes).
  static bool LoadGlobalSkin(const std::wstring& path);

 private:
  const TiXmlElement* LoadRoot(const std::wstring& path);
  Control* CreateByTag(const std::wstring& tag);
  Control* BuildElement(const TiXmlElement* element);
  void ApplyAttributes(Control* control, const TiXmlElement* element);
  void AddChildren(Box* parent, const TiXmlElement* element);
  // The element that describes the box: the root itself, or the first control inside a
  // <Window> root.
  const TiXmlElement* BoxElement(const TiXmlElement* root) const;

  CreateControlCallback window_factory_;
  int include_depth_ = 0;  // how many <Include>s deep this builder reads
  std::wstring folder_;  // folder of the file being read, relative to the theme folder
};

// Forgets the parsed skin files.
void ClearSkinCache();

// What the toolkit last failed to read (the skin folder, the global skin file, the string table
// or a skin file), said for a person: which path, and whether it is missing, cannot be read or
// is not valid. Empty while nothing has failed.
std::wstring LastReadError();
void SetLastReadError(std::wstring error);
// Why the file at `path` could not be read, or why the folder at `path` cannot serve as the
// skin folder (empty when it can). `what` names it ("the skin file"); `parse_error` is the XML
// reader's complaint about a file that exists and can be read.
std::wstring DescribeUnreadableFile(const std::wstring& what, const std::wstring& path,
                                    const std::string& parse_error = "");
std::wstring DescribeUnusableFolder(const std::wstring& what, const std::wstring& path);

// Registers the <Font>, <TextColor> and <Class> children of `element`.
void RegisterGlobalResources(const TiXmlElement* element);

}  // namespace ui::skin
