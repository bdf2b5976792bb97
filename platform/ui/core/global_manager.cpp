/*
 * Keeps the toolkit's process-wide state in one object and starts, serves and resets it. Startup
 * brings up the Qt application, the message pump and the DPI scale, then reads the global skin and
 * the string table, reading no further after the first failure. The look-ups and setters work on
 * the shared object without a lock, so they belong on the UI thread. Shutdown empties the skin
 * data but leaves the Qt application running.
 */
#include "platform/ui/core/global_manager.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/base/message_loop.h"
#include "platform/ui/core/box.h"
#include "platform/ui/core/dpi.h"
#include "platform/ui/core/qt_message_pump.h"
#include "platform/ui/core/string_table.h"
#include "platform/ui/internal/control_accessible.h"
#include "platform/ui/internal/image_cache.h"
#include "platform/ui/internal/qt_bridge.h"
#include "platform/ui/skin/attributes.h"
#include "platform/ui/skin/skin_builder.h"

namespace ui {

namespace {

struct GlobalState {
  std::wstring resource_path;
  std::map<std::wstring, std::wstring> colors;
  std::map<std::wstring, std::wstring> classes;
  std::vector<FontInfo> fonts;
  size_t default_font = 0;
  CreateControlCallback factory;
  std::wstring system_family;
  // Skin-relative paths already looked up, (skin folder, path) to the full path: controls
  // resolve their images on every paint, and the theme's files do not move while it runs.
  std::map<std::pair<std::wstring, std::wstring>, std::wstring> resolved_paths;
};

GlobalState& State() {
  static GlobalState state;
  return state;
}

const wchar_t kGlobalSkinFile[] = L"global.xml";
const wchar_t kStringTableFile[] = L"gdstrings.ini";

// The font used while the global skin declares none.
FontInfo FallbackFont() { return FontInfo{L"system_12", L"system", 12}; }

bool FileExists(const std::wstring& path) {
  return QFileInfo::exists(internal::ToQString(path));
}

}  // namespace

namespace internal {
namespace {

QtMessageHandler g_previous_handler = nullptr;

// Qt ends the process with abort() when it reaches no window system. That is the machine's
// state, not a fault of the program: say so and leave with kExitNoDisplay, instead of going
// down as a crash (with a dump and a relaunch that would fail the same way).
void ApplicationStartMessageHandler(QtMsgType type, const QMessageLogContext& context,
                                    const QString& message) {
  if (type != QtFatalMsg) {
    if (g_previous_handler) {
      g_previous_handler(type, context, message);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
    return;
  }
  std::fprintf(stderr, "%s\n%s\n", qPrintable(message), kNoDisplayMessage);
  std::fflush(stderr);
  // Returning would let Qt go on to abort(). _Exit also skips static destructors and atexit
  // handlers, which would meet a half-built application; it need not flush streams, hence the
  // flush above.
  std::_Exit(kExitNoDisplay);
}

}  // namespace

// Repeated calls create nothing more: once an application exists, made here or elsewhere, only
// WatchForTools still runs.
void EnsureApplication() {
  WatchForTools();
  if (QCoreApplication::instance()) return;
  // QApplication refers to argc and argv for its whole life, so they are static rather than
  // locals.
  static int argc = 1;
  static char arg0[] = "talvo";
  static char* argv[] = {arg0, nullptr};
  // The special handler covers only the constructor, where a missing display shows; after that a
  // fatal message takes its normal course again.
  g_previous_handler = qInstallMessageHandler(ApplicationStartMessageHandler);
  // Lives for the whole process, like the UI thread it belongs to.
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
  qInstallMessageHandler(g_previous_handler);
}
}  // namespace internal

bool GlobalManager::Startup(const std::wstring& resource_path, const CreateControlCallback& callback,
                            bool adapt_dpi, const std::wstring& language) {
  internal::EnsureApplication();
  InstallMessagePump();
  GlobalState& state = State();
  SetResourcePath(resource_path);
  // The program's own folder: pictures in it (skins, the default avatar) are as shipped.
  internal::ImageCache::Instance().SetShippedFolder(internal::FromQString(QCoreApplication::applicationDirPath()) +
                                                    L"/");
  state.factory = callback;
  DpiManager::GetInstance()->SetAdaptDPI(adapt_dpi);
  DpiManager::GetInstance()->UpdateScaleFromScreen();
  skin::SetLastReadError(L"");
  // Without its folder every file would be reported missing on its own; name the folder.
  std::wstring folder_error = skin::DescribeUnusableFolder(L"the skin folder", state.resource_path);
  // From here each reading step runs only while ok holds, so the first failure is the one that
  // stays reported.
  bool ok = folder_error.empty();
  if (!ok) skin::SetLastReadError(std::move(folder_error));
  if (ok) ok = skin::SkinBuilder::LoadGlobalSkin(state.resource_path + kGlobalSkinFile);
  // Runs after a failure too, so there is a font to draw with even without a skin.
  if (state.fonts.empty()) AddFont(FallbackFont(), true);
  std::wstring strings = state.resource_path + L"lang/" + language + L"/" + kStringTableFile;
  if (ok && !MutiLanSupport::GetInstance()->LoadStringTable(strings)) {
    skin::SetLastReadError(skin::DescribeUnreadableFile(L"the string table", strings));
    ok = false;
  }
  return ok;
}

// The theme folder and the system font family are kept; the default font index goes back to 0
// together with the list it points into.
void GlobalManager::Shutdown() {
  GlobalState& state = State();
  state.colors.clear();
  state.classes.clear();
  state.fonts.clear();
  state.default_font = 0;
  state.factory = nullptr;
  state.resolved_paths.clear();
  MutiLanSupport::GetInstance()->Clear();
  internal::ImageCache::Instance().Clear();
  skin::ClearSkinCache();
}

void GlobalManager::InstallMessagePump() {
  internal::EnsureApplication();
  nbase::SetUIMessagePumpFactory([] { return CreateQtMessagePump(); });
}

std::wstring GlobalManager::GetLastSkinError() { return skin::LastReadError(); }

std::wstring GlobalManager::GetResourcePath() { return State().resource_path; }

void GlobalManager::SetResourcePath(const std::wstring& path) {
  std::wstring normalized = path;
  // An empty path stays empty: adding the slash would turn it into the root of the file system.
  if (!normalized.empty() && normalized.back() != L'/') normalized += L'/';
  State().resource_path = normalized;
  State().resolved_paths.clear();
}

std::wstring GlobalManager::GetResFullPath(const std::wstring& skin_folder, const std::wstring& path) {
  if (path.empty() || path[0] == L'/') return path;
  const std::wstring& root = State().resource_path;
  // An absolute skin folder is joined as it is, with no look at the disk and no fallback to the
  // theme folder.
  if (!skin_folder.empty() && skin_folder[0] == L'/') return skin_folder + L"/" + path;
  if (skin_folder.empty()) return root + path;
  auto& resolved = State().resolved_paths;
  // try_emplace makes an empty entry only for a new pair, so the disk is asked once per pair. With
  // root /t/, folder main and a.png it tests /t/main/a.png and otherwise remembers /t/a.png, even
  // if that is missing too; the answer stands until SetResourcePath or Shutdown.
  auto [it, added] = resolved.try_emplace({skin_folder, path});
  if (added) {
    std::wstring in_folder = root + skin_folder + L"/" + path;
    it->second = FileExists(in_folder) ? in_folder : root + path;
  }
  return it->second;
}

void GlobalManager::AddTextColor(const std::wstring& name, const std::wstring& value) {
  if (!name.empty()) State().colors[name] = value;
}

bool GlobalManager::HasTextColor(const std::wstring& name) { return State().colors.count(name) > 0; }

DWORD GlobalManager::GetTextColor(const std::wstring& name_or_value) {
  DWORD argb = 0;
  // A literal value wins over a name. Named values are stored unparsed, so a badly written one
  // gives 0 at use; HasTextColor tells an unknown name from a colour that is 0.
  if (skin::ParseColorValue(name_or_value, &argb)) return argb;
  auto it = State().colors.find(name_or_value);
  if (it != State().colors.end() && skin::ParseColorValue(it->second, &argb)) return argb;
  return 0;
}

void GlobalManager::AddClass(const std::wstring& name, const std::wstring& attribute_list) {
  if (!name.empty()) State().classes[name] = attribute_list;
}

std::wstring GlobalManager::GetClassAttributes(const std::wstring& name) {
  auto it = State().classes.find(name);
  return it == State().classes.end() ? std::wstring() : it->second;
}

void GlobalManager::RemoveAllClasses() { State().classes.clear(); }

void GlobalManager::AddFont(const FontInfo& font, bool is_default) {
  GlobalState& state = State();
  for (FontInfo& existing : state.fonts) {
    // Replacing in place keeps the indexes of the other fonts. Fonts without an id never match and
    // are appended each time.
    if (!font.id.empty() && existing.id == font.id) {
      existing = font;
      return;
    }
  }
  state.fonts.push_back(font);
  if (is_default) state.default_font = state.fonts.size() - 1;
}

// The reference points into the font list, so it must not be kept across a call to AddFont or
// Shutdown.
const FontInfo& GlobalManager::GetFont(const std::wstring& id_or_index) {
  GlobalState& state = State();
  // A list that is never empty here keeps size() - 1 below from wrapping around.
  if (state.fonts.empty()) state.fonts.push_back(FallbackFont());
  if (!id_or_index.empty()) {
    for (const FontInfo& font : state.fonts) {
      if (font.id == id_or_index) return font;
    }
    // Ids come first, so a font with the id 1 hides the index 1. Writing the number back and
    // comparing accepts only its plain form: 1 is an index, while 01 falls through to the default
    // font.
    int index = skin::ParseInt(id_or_index, -1);
    if (index >= 0 && static_cast<size_t>(index) < state.fonts.size() &&
        std::to_wstring(index) == id_or_index) {
      return state.fonts[static_cast<size_t>(index)];
    }
  }
  return state.fonts[std::min(state.default_font, state.fonts.size() - 1)];
}

const std::vector<FontInfo>& GlobalManager::GetFonts() { return State().fonts; }

std::wstring GlobalManager::GetSystemFontFamily() {
  GlobalState& state = State();
  if (!state.system_family.empty()) return state.system_family;
  internal::EnsureApplication();
  // The first of the three preferred families found in this list wins, then the list's first
  // entry, then the application's own font.
  const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  for (const char* preferred : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC"}) {
    if (families.contains(QString::fromLatin1(preferred))) {
      state.system_family = internal::FromQString(QString::fromLatin1(preferred));
      return state.system_family;
    }
  }
  state.system_family = families.isEmpty() ? internal::FromQString(QApplication::font().family())
                                           : internal::FromQString(families.first());
  return state.system_family;
}

void GlobalManager::SetCreateControlCallback(const CreateControlCallback& callback) {
  State().factory = callback;
}

Control* GlobalManager::CreateControl(const std::wstring& tag) {
  return State().factory ? State().factory(tag) : nullptr;
}

// The callback goes to this call's builder only and is not stored as the global factory.
bool GlobalManager::FillBox(Box* box, const std::wstring& xml_path, const CreateControlCallback& callback) {
  skin::SkinBuilder builder(callback);
  return builder.FillBox(box, xml_path);
}

Box* GlobalManager::CreateBox(const std::wstring& xml_path, const CreateControlCallback& callback) {
  skin::SkinBuilder builder(callback);
  return builder.CreateBox(xml_path);
}

}  // namespace ui
