// Private: ui::RichEditObject inside a Qt text document (one U+FFFC carrying the object's
// fields as properties, drawn by a handler registered on the document's layout), and the
// rich edit's data objects as Qt's clipboard and drag data.
#pragma once

#include <QMimeData>
#include <QTextCharFormat>
#include <QTextDocument>

#include <memory>
#include <optional>

#include "platform/ui/controls/data_object.h"
#include "platform/ui/controls/rich_edit_object.h"
#include "platform/ui/core/introspection.h"

namespace ui::internal {

inline constexpr int kRichObjectType = introspection::kRichObjectType;
static_assert(kRichObjectType > QTextFormat::UserObject);

QTextCharFormat ObjectFormat(const RichEditObject& object);
std::optional<RichEditObject> ObjectFromFormat(const QTextCharFormat& format);

// Teaches `doc` (the edit's own, or a copy made to measure it) to size and draw the objects.
void RegisterObjectHandler(QTextDocument* doc);

// The document a ui::RichEdit owns, so that its native edit can be made again without losing
// text, objects or undo.
struct RichEditDocument {
  RichEditDocument();
  std::unique_ptr<QTextDocument> doc;
};

// The MIME type of a format: "text/plain" for both text formats, a registered format's name.
QString MimeTypeOf(ClipFormat format);
// The formats of `data` that a rich edit knows, as Qt data (the texts as UTF-8 text up to the
// first zero byte, registered formats byte for byte).
std::unique_ptr<QMimeData> MimeFromDataObject(DataObject& data);

// Qt's clipboard or drag data as a data object (read only): the text formats as UTF-8 with
// one zero byte, a registered format's bytes with one zero byte added when they lack it.
class MimeDataObject : public DataObject {
 public:
  explicit MimeDataObject(const QMimeData* mime) : mime_(mime) {}
  HRESULT GetData(const FormatEtc* format, StgMedium* medium) override;
  HRESULT QueryGetData(const FormatEtc* format) override;
  HRESULT SetData(const FormatEtc*, StgMedium*, bool) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(std::uint32_t direction, std::vector<FormatEtc>* formats) override;

 private:
  std::optional<QByteArray> Bytes(ClipFormat format) const;
  const QMimeData* mime_;
};

}  // namespace ui::internal
