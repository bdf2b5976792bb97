// Faces, images and files inside a rich edit: the image objects that the rich edit embeds,
// one character position each, and the three insertions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/rich_edit_object.h"

namespace ui {
class RichEdit;
}

namespace nim_comp {

enum ImageObjectKind : int {
  kImageObjectFace = 1,
  kImageObjectImage = 2,
  kImageObjectFile = 4,
};

// At most this many images and files stand in one box; faces do not count.
inline constexpr int kMaxImageObjects = 9;

// Run when an image or file is refused because the box is full.
using LimitCallback = std::function<void()>;

// One image object before it is inserted, or as read back from a box.
class ImageObject {
 public:
  ImageObject() = default;
  explicit ImageObject(ui::RichEditObject fields) : fields_(std::move(fields)) {}

  void SetPicture(const std::wstring& path) { fields_.picture = path; }
  void SetSetting(int value) { fields_.setting = value; }
  void SetKind(int kind) { fields_.kind = kind; }
  int GetKind() const { return fields_.kind; }
  const std::wstring& GetExtraText() const { return fields_.extra_text; }
  // flag 1: `width` wide at the picture's proportions; 0: within width x height.
  void SetSizeRule(bool flag, int width, int height);
  void SetBackground(std::uint32_t colorref);
  void SetDescriptor(const std::wstring& descriptor) { fields_.descriptor = descriptor; }
  const std::wstring& GetDescriptor() const { return fields_.descriptor; }
  void SetCaptionFont(const std::wstring& face, int size, std::uint32_t colorref);
  void SetId(const std::wstring& id) { fields_.id = id; }
  const std::wstring& GetId() const { return fields_.id; }
  int GetExtraNumber() const { return fields_.extra_number; }

  const ui::RichEditObject& fields() const { return fields_; }

 private:
  ui::RichEditObject fields_;
};

// A new, empty image object in `*object` (null first); false when none can be made.
bool CreateImageObject(std::unique_ptr<ImageObject>* object);

// Where an object goes: in place of the selection.
inline constexpr long REO_CP_SELECTION = -1;

// The common step behind the three insertions; true when the object was inserted. It goes in
// place of the selection for REO_CP_SELECTION, else at the character `position` (past the end:
// at the end), the selection then staying on its text.
bool InsertImageObject(ui::RichEdit* edit, bool limit_check, const std::wstring& display_path,
                       const std::wstring& descriptor, int kind, int setting, bool size_flag,
                       int width, int height, long position, const LimitCallback& limit_callback);

// A face of `picture` carrying `tag`, 24 (DPI-scaled) wide; never refused for the box's count.
bool InsertFace(ui::RichEdit* edit, const std::wstring& picture, const std::wstring& tag);
// An image of a picture file, within 150 x 150; refused (the callback run) when the box is full.
// A path that is no readable picture inserts nothing.
bool InsertImage(ui::RichEdit* edit, const std::wstring& picture, const LimitCallback& limit_callback);
// A file as its icon and name; refused when the box is full or the file already stands in it
// outside the selection. A path that is no readable regular file inserts nothing.
bool InsertFile(ui::RichEdit* edit, const std::wstring& path, const LimitCallback& limit_callback);

// The icon of a file by its extension (after the last ".", compared case-sensitively):
// GetModuleDir() + "res/icons/file_*.png".
std::wstring GetFileIconPath(const std::wstring& path);

// Whether `path` names a regular file this process can read (not a folder, FIFO or device).
bool IsReadableRegularFile(const std::wstring& path);

}  // namespace nim_comp
