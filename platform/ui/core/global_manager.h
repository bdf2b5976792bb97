// The toolkit's process-wide state: where the skins are, the global skin (colours, fonts,
// classes), the program's control factory and the builders of item skins.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/core/types.h"

namespace ui {

class Box;
class Control;

// The exit code of a process that could not reach any window system (no display, or one
// that does not answer), when the toolkit first needed one; the reason goes to stderr.
inline constexpr int kExitNoDisplay = 1;
inline constexpr char kNoDisplayMessage[] =
    "cannot open a window: no display could be reached (set DISPLAY or WAYLAND_DISPLAY, or run "
    "under xvfb-run)";

// Creates a control for a skin tag the toolkit does not know, or returns null.
using CreateControlCallback = std::function<Control*(const std::wstring& tag)>;

struct FontInfo {
  std::wstring id;
  std::wstring family;  // "system" stands for the platform's CJK-capable UI font
  int size = 12;        // pixels, before DPI scaling
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

class GlobalManager {
 public:
  // Starts the toolkit on the calling thread (the UI thread): creates the Qt application when
  // none exists, installs the UI message pump, sets the DPI scale, reads
  // `resource_path`/global.xml and `resource_path`/lang/`language`/gdstrings.ini.
  // `resource_path` is the theme folder (for the program: <program folder>/themes/default).
  // False when the folder, the global skin file or the string table cannot be read;
  // GetLastSkinError then says which.
  static bool Startup(const std::wstring& resource_path, const CreateControlCallback& callback,
                      bool adapt_dpi = true, const std::wstring& language = L"zh_CN");
  // What the toolkit last failed to read, for a person: the path of the skin folder, the global
  // skin file, the string table or a window's skin file, and whether it is missing, cannot be
  // read or is not valid. Empty while nothing has failed since Startup.
  static std::wstring GetLastSkinError();
  // Forgets the global skin, the string table and the caches. Windows must be gone.
  static void Shutdown();
  // Makes every UI message loop created from now on run inside Qt's event loop (and creates
  // the Qt application). Startup does this too; the program calls it before its UI thread's
  // loop exists.
  static void InstallMessagePump();
  // Runs `task` on the UI thread once a window has painted for the first time after this call,
  // as a task of its own after that paint: for start-up work that the first window need not
  // wait for. Never runs when no window paints. UI thread, after InstallMessagePump.
  static void RunAfterFirstPaint(std::function<void()> task);

  // The theme folder, ending in "/".
  static std::wstring GetResourcePath();
  static void SetResourcePath(const std::wstring& path);
  // The absolute path of a skin file or image: absolute paths stay; relative ones are looked
  // up in `skin_folder` (relative to the theme folder) first, then in the theme folder.
  static std::wstring GetResFullPath(const std::wstring& skin_folder, const std::wstring& path);

  // Colours: names to ARGB; values "#AARRGGBB" or "#RRGGBB".
  static void AddTextColor(const std::wstring& name, const std::wstring& value);
  // 0 when neither a known name nor a valid value.
  static DWORD GetTextColor(const std::wstring& name_or_value);
  static bool HasTextColor(const std::wstring& name);

  // Classes: named attribute lists applied by the attribute "class".
  static void AddClass(const std::wstring& name, const std::wstring& attribute_list);
  static std::wstring GetClassAttributes(const std::wstring& name);
  static void RemoveAllClasses();

  // Fonts: by id or by their index in the order the skin declared them.
  static void AddFont(const FontInfo& font, bool is_default = false);
  // The font of `id_or_index`, or the default font.
  static const FontInfo& GetFont(const std::wstring& id_or_index);
  static const std::vector<FontInfo>& GetFonts();
  // The family that "system" stands for.
  static std::wstring GetSystemFontFamily();

  // The program's factory for unknown tags.
  static void SetCreateControlCallback(const CreateControlCallback& callback);
  static Control* CreateControl(const std::wstring& tag);

  // Item skins: a file (relative to the theme folder, e.g. "ruzerazo/list_item.xml") whose
  // root element (or the one element inside its <Window>) describes a box.
  // FillBox applies that element's attributes to `box` and adds its children to it.
  static bool FillBox(Box* box, const std::wstring& xml_path,
                      const CreateControlCallback& callback = nullptr);
  // Creates a new control tree from the file; null when the file cannot be read.
  static Box* CreateBox(const std::wstring& xml_path,
                        const CreateControlCallback& callback = nullptr);
};

}  // namespace ui
