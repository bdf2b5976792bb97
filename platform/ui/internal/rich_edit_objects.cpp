/*
 * Keeps objects embedded in a rich edit's text as properties of a character format, draws them,
 * and carries clipboard data between Qt's mime data and format-numbered data objects. ObjectFormat
 * writes an object into the format and ObjectFromFormat rebuilds it; the drawing handler does so
 * at each measure and each paint, so the document itself is the one store of an object. The
 * handler has to be registered on a document's layout before its objects can show, which
 * RichEditDocument does when it is made. On the clipboard side both text formats map to one mime
 * type and carry UTF-8, and other formats are matched by their registered name.
 */
#include "platform/ui/internal/rich_edit_objects.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextObjectInterface>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/ui/internal/image_cache.h"
#include "platform/ui/internal/qt_bridge.h"

namespace ui::internal {

namespace {

// Kind, descriptor and id where tools outside the program read them (introspection.h).
enum ObjectProperty : int {
  // The first three numbers are fixed from outside; the rest count on from kPropId.
  kPropKind = introspection::kRichObjectKindProperty,
  kPropDescriptor = introspection::kRichObjectDescriptorProperty,
  kPropId = introspection::kRichObjectIdProperty,
  kPropExtraText,
  kPropExtraNumber,
  kPropSetting,
  kPropPicture,
  kPropFixedWidth,
  kPropWidth,
  kPropHeight,
  kPropHasCaption,
  kPropCaptionFont,
  kPropCaptionSize,
  kPropCaptionColor,
  kPropHasBackground,
  kPropBackground,
};

// User properties must lie above Qt's own, and the three shared numbers must be consecutive, or
// the ones counted on from kPropId could land on one of them.
static_assert(int{kPropKind} > int{QTextFormat::UserProperty} && kPropDescriptor == kPropKind + 1 && kPropId == kPropKind + 2);

// Red is in the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue. Bits above the 24 are
// ignored.
QColor FromColorRef(std::uint32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

constexpr int kCaptionPadding = 6;

// Turns an object's format into a size and a drawing. Both go through Layout with the same input,
// so what is drawn fits the box the text layout reserved. It is a child of the document and lives
// as long.
class ObjectHandler : public QObject, public QTextObjectInterface {

 public:
  explicit ObjectHandler(QObject* parent) : QObject(parent) {}
  ~ObjectHandler() override {
    for (auto& picture : pictures_) ImageCache::Instance().Release(picture);
  }
  ObjectHandler(const ObjectHandler&) = delete;
  ObjectHandler& operator=(const ObjectHandler&) = delete;

  // The layout finds the interface by qobject_cast; without moc the cast is answered here.
  void* qt_metacast(const char* name) override {
    if (name && std::strcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0) {
      // The cast matters: the interface is the second base, at another address than the QObject,
      // and the caller uses the returned pointer as the interface without adjusting it.
      return static_cast<QTextObjectInterface*>(this);
    }
    return QObject::qt_metacast(name);
  }

  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
    auto object = ObjectFromFormat(format.toCharFormat());
    if (!object) return {};
    return Layout(*object).box;
  }

  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                  const QTextFormat& format) override {
    auto object = ObjectFromFormat(format.toCharFormat());
    if (!object) return;
    const Placement place = Layout(*object);
    painter->save();
    if (object->has_background) painter->fillRect(rect, FromColorRef(object->background));
    const QImage& image = Picture(object->picture);
    const QRectF picture = place.picture.translated(rect.topLeft());
    // Without a picture the background and the caption are still drawn; Layout has kept a 24 x 24
    // place for it.
    if (!image.isNull()) {
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(picture, image);
    }
    if (object->has_caption) {
      QFont font(ToQString(object->caption_font));
      font.setPixelSize(CaptionPixels(*object));
      painter->setFont(font);
      painter->setPen(FromColorRef(object->caption_color));
      const QRectF caption = place.caption.translated(rect.topLeft());
      const QString name = CaptionText(*object);
      painter->drawText(caption, Qt::AlignHCenter | Qt::AlignTop,
                        QFontMetricsF(font).elidedText(name, Qt::ElideMiddle, caption.width()));
    }
    painter->restore();
  }

 private:
  struct Placement {
    QSizeF box;
    QRectF picture;
    QRectF caption;
  };

  // Integer arithmetic with a floor of 9: a size of 20 gives 12 pixels, 14 gives 8 and so 9.
  static int CaptionPixels(const RichEditObject& object) {
    // The size is a font height as the caption's setter takes it: about 0.6 of it in pixels.
    return std::max(9, object.caption_size * 6 / 10);
  }
  // The descriptor is read as a path and its last part shown: "a/b/c.txt" gives "c.txt".
  static QString CaptionText(const RichEditObject& object) {
    return QFileInfo(ToQString(object.descriptor)).fileName();
  }

  // Computes the box and, relative to its top left, where the picture and the caption go. A width
  // or height of 0 or less means no limit without a caption, and the defaults below with one.
  Placement Layout(const RichEditObject& object) {
    const QImage& image = Picture(object.picture);
    QSizeF size = image.isNull() ? QSizeF(24, 24) : QSizeF(image.size());
    // A fixed width also enlarges, and the height follows the picture's proportions: 200 x 100 at
    // width 50 becomes 50 x 25.
    if (object.fixed_width && object.width > 0) {
      const qreal width = object.width;
      size = QSizeF(width, size.width() > 0 ? width * size.height() / size.width() : width);
    } else if (!object.has_caption) {
      // Starting at 1, the scale can only shrink. The tighter limit wins: 400 x 300 within 200 x
      // 100 gives 0.5, then 0.333, so about 133 x 100.
      qreal scale = 1;
      if (object.width > 0 && size.width() > object.width) scale = std::min(scale, object.width / size.width());
      if (object.height > 0 && size.height() > object.height) scale = std::min(scale, object.height / size.height());
      size *= scale;
    }
    Placement place;
    if (!object.has_caption) {
      place.box = size;
      place.picture = QRectF(QPointF(0, 0), size);
      return place;
    }
    // An icon with the file name under it, within width x height.
    QFont font(ToQString(object.caption_font));
    font.setPixelSize(CaptionPixels(object));
    const QFontMetricsF metrics(font);
    const qreal max_width = object.width > 0 ? object.width : 200;
    const qreal max_height = object.height > 0 ? object.height : 150;
    const qreal caption_height = metrics.height();
    // Three paddings: above the icon, between icon and name, below the name. With the default
    // height of 150 and a name 12 high, 120 is left, so an icon 240 high is halved. When nothing
    // is left the icon keeps its size, as the scale would be zero or negative.
    const qreal icon_room = max_height - caption_height - 3 * kCaptionPadding;
    if (size.height() > icon_room && icon_room > 0) size *= icon_room / size.height();
    // Whole pixels and one more: a name that fits is never elided for a fraction of a pixel.
    const qreal text_width =
        std::min(max_width - 2 * kCaptionPadding, std::ceil(metrics.horizontalAdvance(CaptionText(object))) + 1);
    // The wider of icon and name decides, up to the limit. Icon 32 and name text 81 give a box of
    // 93; at a limit of 200 a longer name gets 188 and is elided when drawn.
    const qreal width = std::min(max_width, std::max(size.width(), text_width) + 2 * kCaptionPadding);
    place.box = QSizeF(width, std::min(max_height, size.height() + caption_height + 3 * kCaptionPadding));
    place.picture = QRectF(QPointF((width - size.width()) / 2, kCaptionPadding), size);
    place.caption = QRectF(kCaptionPadding, place.picture.bottom() + kCaptionPadding,
                           width - 2 * kCaptionPadding, caption_height);
    return place;
  }

  // The reference stays good while the handler lives, because pictures_ holds the image data. A
  // null result is kept too, so that path is not asked for again by this handler.
  const QImage& Picture(const std::wstring& path) {
    static const QImage kNone;
    if (path.empty()) return kNone;
    const QString key = ToQString(path);
    auto it = pictures_.find(key);
    if (it == pictures_.end()) it = pictures_.insert(key, ImageCache::Instance().Acquire(path));
    return *it ? (*it)->image : kNone;
  }

  // The pictures drawn in this document, held from the process's cache: the same face in a
  // thousand messages is decoded and kept once.
  QHash<QString, std::shared_ptr<const ImageData>> pictures_;
};

// UTF-8 for both text formats, with a closing null for readers that take the block as a C string.
std::optional<QByteArray> TextBytes(const QMimeData* mime) {
  if (!mime->hasText()) return std::nullopt;
  QByteArray bytes = mime->text().toUtf8();
  bytes.append('\0');
  return bytes;
}

}  // namespace

// Must stay the mirror of ObjectFromFormat: a field added to one and not the other is lost once
// the object is in the document.
QTextCharFormat ObjectFormat(const RichEditObject& object) {
  QTextCharFormat format;
  // The object type is what makes the layout ask the registered handler instead of drawing the
  // character.
  format.setObjectType(kRichObjectType);
  format.setProperty(kPropKind, object.kind);
  format.setProperty(kPropDescriptor, ToQString(object.descriptor));
  format.setProperty(kPropId, ToQString(object.id));
  format.setProperty(kPropExtraText, ToQString(object.extra_text));
  format.setProperty(kPropExtraNumber, object.extra_number);
  format.setProperty(kPropSetting, object.setting);
  format.setProperty(kPropPicture, ToQString(object.picture));
  format.setProperty(kPropFixedWidth, object.fixed_width);
  format.setProperty(kPropWidth, object.width);
  format.setProperty(kPropHeight, object.height);
  format.setProperty(kPropHasCaption, object.has_caption);
  format.setProperty(kPropCaptionFont, ToQString(object.caption_font));
  format.setProperty(kPropCaptionSize, object.caption_size);
  format.setProperty(kPropCaptionColor, static_cast<uint>(object.caption_color));
  format.setProperty(kPropHasBackground, object.has_background);
  format.setProperty(kPropBackground, static_cast<uint>(object.background));
  // Objects sit on the line's baseline like the text around them.
  format.setVerticalAlignment(QTextCharFormat::AlignBottom);
  return format;
}

// None for ordinary text. A property that was not set reads as zero, false or empty.
std::optional<RichEditObject> ObjectFromFormat(const QTextCharFormat& format) {
  if (format.objectType() != kRichObjectType) return std::nullopt;
  RichEditObject object;
  object.kind = format.intProperty(kPropKind);
  object.descriptor = FromQString(format.stringProperty(kPropDescriptor));
  object.id = FromQString(format.stringProperty(kPropId));
  object.extra_text = FromQString(format.stringProperty(kPropExtraText));
  object.extra_number = format.intProperty(kPropExtraNumber);
  object.setting = format.intProperty(kPropSetting);
  object.picture = FromQString(format.stringProperty(kPropPicture));
  object.fixed_width = format.boolProperty(kPropFixedWidth);
  object.width = format.intProperty(kPropWidth);
  object.height = format.intProperty(kPropHeight);
  object.has_caption = format.boolProperty(kPropHasCaption);
  object.caption_font = FromQString(format.stringProperty(kPropCaptionFont));
  object.caption_size = format.intProperty(kPropCaptionSize);
  // Stored as an unsigned value, which intProperty would answer with 0, so the colours are read
  // through the variant.
  object.caption_color = format.property(kPropCaptionColor).toUInt();
  object.has_background = format.boolProperty(kPropHasBackground);
  object.background = format.property(kPropBackground).toUInt();
  return object;
}

// Handlers belong to a layout, so each document needs its own call; repeated calls do nothing. The
// layout does not own the handler, hence the document as its parent.
void RegisterObjectHandler(QTextDocument* doc) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  if (layout->handlerForObject(kRichObjectType)) return;
  layout->registerHandler(kRichObjectType, new ObjectHandler(doc));
}

RichEditDocument::RichEditDocument() : doc(std::make_unique<QTextDocument>()) {
  // No page until someone lays it out at a width (a painted text when measured, a native edit
  // at its size): the layout made below would otherwise lay the empty document out at once, and
  // again at each change before the width is known.
  doc->setPageSize(QSizeF(0, 0));
  doc->setDocumentMargin(1);
  RegisterObjectHandler(doc.get());
}

// Undoes the registration by name in EnumFormatEtc, so a mime type survives the trip through a
// format number. Callers skip an empty result.
QString MimeTypeOf(ClipFormat format) {
  if (format == CF_TEXT || format == CF_UNICODETEXT) return QStringLiteral("text/plain");
  return ToQString(GetClipboardFormatName(format));
}

// Copies the data out at once, so the result does not depend on the source afterwards. A format
// that cannot be fetched is left out; if the list itself fails, the result is empty but not null.
std::unique_ptr<QMimeData> MimeFromDataObject(DataObject& data) {
  auto mime = std::make_unique<QMimeData>();
  std::vector<FormatEtc> formats;
  if (data.EnumFormatEtc(DATADIR_GET, &formats) != S_OK) return mime;
  for (const FormatEtc& format : formats) {
    const QString type = MimeTypeOf(format.format);
    // The first format of a type wins: once one of the two text formats is in, the other is
    // skipped.
    if (type.isEmpty() || mime->hasFormat(type)) continue;
    StgMedium medium;
    if (data.GetData(&format, &medium) != S_OK || !medium.block) continue;
    const std::string& block = *medium.block;
    if (format.format == CF_TEXT || format.format == CF_UNICODETEXT) {
      // Reading as a C string stops at the closing null, which would otherwise become part of the
      // text. Other data keeps its full size.
      mime->setText(QString::fromUtf8(block.c_str()));
    } else {
      mime->setData(type, QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    }
  }
  return mime;
}

std::optional<QByteArray> MimeDataObject::Bytes(ClipFormat format) const {
  if (!mime_) return std::nullopt;
  if (format == CF_TEXT || format == CF_UNICODETEXT) return TextBytes(mime_);
  const QString type = MimeTypeOf(format);
  if (type.isEmpty() || !mime_->hasFormat(type)) return std::nullopt;
  QByteArray bytes = mime_->data(type);
  // Data already ending in a null gets no second one; empty data becomes a single null. The size
  // can thus be one byte more than the mime data's.
  if (!bytes.endsWith('\0')) bytes.append('\0');
  return bytes;
}

HRESULT MimeDataObject::GetData(const FormatEtc* format, StgMedium* medium) {
  if (!format || !medium) return E_INVALIDARG;
  // Cleared before the checks, so a refused request leaves no block from an earlier one.
  medium->block.reset();
  if (!(format->tymed & TYMED_HGLOBAL) || format->aspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
  auto bytes = Bytes(format->format);
  if (!bytes) return DV_E_FORMATETC;
  medium->tymed = TYMED_HGLOBAL;
  // The block is a copy made with an explicit length, so nulls inside the data survive.
  medium->block = std::make_shared<std::string>(bytes->constData(), static_cast<std::size_t>(bytes->size()));
  return S_OK;
}

HRESULT MimeDataObject::QueryGetData(const FormatEtc* format) {
  if (!format) return E_INVALIDARG;
  if (!(format->aspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
  if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
  // Answers by fetching the bytes as GetData does, so the cost is that of a full copy.
  return Bytes(format->format) ? S_OK : DV_E_CLIPFORMAT;
}

// Lists what Bytes can deliver. With no mime data the call succeeds with an empty list.
HRESULT MimeDataObject::EnumFormatEtc(std::uint32_t direction, std::vector<FormatEtc>* formats) {
  if (!formats) return E_INVALIDARG;
  formats->clear();
  if (direction != DATADIR_GET) return E_NOTIMPL;
  if (!mime_) return S_OK;
  if (mime_->hasText()) {
    formats->push_back({CF_TEXT});
    formats->push_back({CF_UNICODETEXT});
  }
  for (const QString& type : mime_->formats()) {
    const ClipFormat format = RegisterClipboardFormat(FromQString(type));
    // Plain text was announced above under its two text formats.
    if (type != QLatin1String("text/plain")) formats->push_back({format});
  }
  return S_OK;
}

}  // namespace ui::internal
