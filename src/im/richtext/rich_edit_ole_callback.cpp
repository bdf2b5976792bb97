/*
 * Moves a rich edit's content out to a data object and back in from one. Going out,
 * BuildClipboardXml yields the plain text and the XML of the range, and each is stored under its
 * format; coming in, only the XML is looked up and handed to InsertFromClipboardXml. Both
 * directions use the format id registered in the constructor.
 */
#include "im/richtext/rich_edit_ole_callback.h"

#include "im/richtext/clipboard_format.h"
#include "im/richtext/sdk_data_object.h"

namespace nim_comp {

IRichEditOleCallbackEx::IRichEditOleCallbackEx(ui::RichEdit* edit, LimitCallback limit_callback)
    : clipboard_format_(ui::RegisterClipboardFormat(kRichEditFormatName)),
      edit_(edit),
      limit_callback_(std::move(limit_callback)) {}

ui::HRESULT IRichEditOleCallbackEx::GetClipboardData(ui::CharRange range, std::uint32_t,
                                                     std::shared_ptr<ui::DataObject>* data) {
  if (!edit_ || !data) return ui::E_NOTIMPL;
  std::wstring plain, xml;
  const bool has_objects = BuildClipboardXml(edit_, range, &plain, &xml);
  if (plain.empty() && xml.empty()) return ui::E_NOTIMPL;
  if (!*data) *data = std::make_shared<SdkDataObject>();
  SetClipboardMedium(data->get(), ui::CF_TEXT, plain);
  SetClipboardMedium(data->get(), ui::CF_UNICODETEXT, plain);
  // A range of plain text gets no XML, so a later paste of it finds no private format here and
  // goes to the edit's own text paste.
  if (has_objects) SetClipboardMedium(data->get(), clipboard_format_, xml);
  return ui::S_OK;
}

ui::HRESULT IRichEditOleCallbackEx::QueryAcceptData(ui::DataObject* data, ui::ClipFormat*,
                                                    std::uint32_t operation, bool really) {
  // With really false this is only a question, so nothing may be inserted yet.
  if (!data || !really || (operation != ui::RECO_PASTE && operation != ui::RECO_DROP)) return ui::S_OK;
  ui::FormatEtc format{clipboard_format_, ui::DVASPECT_CONTENT, -1, ui::TYMED_HGLOBAL};
  ui::StgMedium medium;
  if (data->GetData(&format, &medium) != ui::S_OK || !medium.block) return ui::S_OK;
  // Up to the first zero byte, as the block is written.
  const std::string xml(medium.block->c_str());
  // XML that yields nothing (broken, another root) leaves the paste to the plain text beside
  // it rather than swallowing it.
  return InsertFromClipboardXml(edit_, xml, accept_pictures_, limit_callback_) ? ui::S_FALSE : ui::S_OK;
}

}  // namespace nim_comp
