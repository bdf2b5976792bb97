/*
 * Turns a picture or a file path into an image object and puts it into a rich edit. The insertions
 * of faces, images and files meet in InsertImageObject, which applies the count limit, fills an
 * ImageObject field by field and hands the fields to the edit. The descriptor carries what the
 * object stands for (a face's tag or a path), while the picture is what is drawn. No count is kept
 * between calls: the limit and the duplicate test read the box anew.
 */
#include "im/richtext/image_object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "app/app_dirs.h"
#include "app/text_util.h"
#include "im/richtext/rich_edit_reading.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/dpi.h"
#include "ui/http/image_file_check.h"

namespace nim_comp {

namespace {

constexpr int kFaceWidth = 24;
constexpr int kImageWidth = 150;
constexpr int kImageHeight = 150;
constexpr int kFileWidth = 200;
constexpr int kFileHeight = 150;
constexpr int kCaptionSize = 20;
constexpr std::uint32_t kCaptionColor = 0x47301A;
constexpr std::uint32_t kFileBackground = 0xFFFFFF;
// The caption font of current systems (the older one was "新宋体").
constexpr wchar_t kCaptionFont[] = L"微软雅黑";
constexpr wchar_t kIconFolder[] = L"res/icons/";

}  // namespace

void ImageObject::SetSizeRule(bool flag, int width, int height) {
  fields_.fixed_width = flag;
  fields_.width = width;
  fields_.height = height;
}

void ImageObject::SetBackground(std::uint32_t colorref) {
  fields_.has_background = true;
  fields_.background = colorref;
}

void ImageObject::SetCaptionFont(const std::wstring& face, int size, std::uint32_t colorref) {
  fields_.has_caption = true;
  fields_.caption_font = face;
  fields_.caption_size = size;
  fields_.caption_color = colorref;
}

bool CreateImageObject(std::unique_ptr<ImageObject>* object) {
  if (!object) return false;
  // The toolkit's rich edit embeds these objects itself: there is no component to load.
  *object = std::make_unique<ImageObject>();
  return true;
}

bool InsertImageObject(ui::RichEdit* edit, bool limit_check, const std::wstring& display_path,
                       const std::wstring& descriptor, int kind, int setting, bool size_flag,
                       int width, int height, long position, const LimitCallback& limit_callback) {
  // Kinds are compared by order: a face (1) stays below kImageObjectImage (2) and skips the limit,
  // a file (4) does not. With nine counted objects, 9 >= 9 refuses the tenth. A null edit counts
  // as 0 and so reaches the null test below without running the callback.
  if (limit_check && kind >= kImageObjectImage && CountImageObjects(edit) >= kMaxImageObjects) {
    if (limit_callback) limit_callback();
    return false;
  }
  if (!edit) return false;
  std::unique_ptr<ImageObject> object;
  if (!CreateImageObject(&object)) return false;
  object->SetDescriptor(descriptor);
  object->SetKind(kind);
  object->SetSetting(setting);
  std::wstring picture = display_path;
  if (kind == kImageObjectFile) {
    object->SetCaptionFont(kCaptionFont, kCaptionSize, kCaptionColor);
    // InsertFile passes no picture, so the icon is chosen here from the path in the descriptor.
    if (picture.empty()) picture = GetFileIconPath(descriptor);
    object->SetBackground(kFileBackground);
  }
  object->SetSizeRule(size_flag, width, height);
  object->SetPicture(picture);
  object->SetId(nbase::UTF8ToWide(GetUuid()));
  return edit->InsertObject(object->fields(), position);
}

bool InsertFace(ui::RichEdit* edit, const std::wstring& picture, const std::wstring& tag) {
  const int width = ui::DpiManager::GetInstance()->ScaleInt(kFaceWidth);
  return InsertImageObject(edit, true, picture, tag, kImageObjectFace, 0, true, width, 0,
                           REO_CP_SELECTION, nullptr);
}

// The file test runs before the picture test, so IsValidImageFile is not handed a folder or a
// FIFO.
bool InsertImage(ui::RichEdit* edit, const std::wstring& picture, const LimitCallback& limit_callback) {
  // A path from the clipboard or a drop may name anything: only a picture is shown.
  if (!IsReadableRegularFile(picture) || !IsValidImageFile(picture)) return false;
  return InsertImageObject(edit, true, picture, picture, kImageObjectImage, 0, false, kImageWidth,
                           kImageHeight, REO_CP_SELECTION, limit_callback);
}

bool InsertFile(ui::RichEdit* edit, const std::wstring& path, const LimitCallback& limit_callback) {
  // A copy inside the selection does not count as a duplicate, because the insertion replaces it.
  // A refusal here does not run the callback.
  if (IsFileInserted(edit, path)) return false;
  if (!IsReadableRegularFile(path)) return false;
  return InsertImageObject(edit, true, L"", path, kImageObjectFile, 0, false, kFileWidth, kFileHeight,
                           REO_CP_SELECTION, limit_callback);
}

std::wstring GetFileIconPath(const std::wstring& path) {
  static const std::map<std::wstring, std::wstring> kIcons = {
      {L"doc", L"file_doc.png"},   {L"docx", L"file_doc.png"},  {L"ppt", L"file_ppt.png"},
      {L"pptx", L"file_ppt.png"},  {L"xls", L"file_excel.png"}, {L"xlsx", L"file_excel.png"},
      {L"mp3", L"file_mp3.png"},   {L"htm", L"file_html.png"},  {L"html", L"file_html.png"},
      {L"txt", L"file_txt.png"},   {L"text", L"file_txt.png"},  {L"pdf", L"file_pdf.png"},
      {L"zip", L"file_zip.png"},   {L"rar", L"file_rar.png"},
  };
  std::wstring extension;
  // Only the text after the last dot counts: "a.tar.zip" gives "zip", "README" leaves the
  // extension empty, and a dot in a folder name, as in "x.d/readme", gives "d/readme". The last
  // two find no entry and get the default icon.
  if (const auto dot = path.rfind(L'.'); dot != std::wstring::npos) extension = path.substr(dot + 1);
  const auto it = kIcons.find(extension);
  // Joined without a separator, so GetModuleDir() has to end in a slash.
  return GetModuleDir() + kIconFolder + (it == kIcons.end() ? L"file_default.png" : it->second);
}

bool IsReadableRegularFile(const std::wstring& path) {
  if (path.empty()) return false;
  const std::string name = nbase::WideToUTF8(path);
  struct stat info {};
  // stat, not open: opening a FIFO would wait for a writer.
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // stat needs no read permission on the file itself, so reading is tested separately.
  return ::access(name.c_str(), R_OK) == 0;
}

}  // namespace nim_comp
