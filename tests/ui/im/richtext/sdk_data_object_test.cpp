// The data object's answers, in the order and with the codes its callers rely on.
#include "im/richtext/sdk_data_object.h"

#include <gtest/gtest.h>

#include "im/richtext/clipboard_format.h"
#include "im/richtext/taskbar_tab_item.h"

namespace {

using namespace ui;

// A medium whose bytes sit in a fresh shared string, for streams and global memory alike.
StgMedium Block(std::uint32_t tymed, const std::string& bytes) {
  return StgMedium{tymed, std::make_shared<std::string>(bytes), nullptr};
}

TEST(SdkDataObjectTest, TheFirstMatchingFormatStoredAnswers) {
  nim_comp::SdkDataObject data;
  FormatEtc text{CF_UNICODETEXT};
  StgMedium out;
  EXPECT_EQ(data.GetData(&text, &out), DV_E_FORMATETC);  // nothing stored
  // With nothing stored the two calls fail with different codes: QueryGetData names the medium,
  // GetData the format as a whole.
  EXPECT_EQ(data.QueryGetData(&text), DV_E_TYMED);
  EXPECT_EQ(data.GetData(nullptr, &out), E_INVALIDARG);
  EXPECT_EQ(data.GetData(&text, nullptr), E_INVALIDARG);

  StgMedium first = Block(TYMED_HGLOBAL, "first");
  StgMedium second = Block(TYMED_HGLOBAL, "second");
  ASSERT_EQ(data.SetData(&text, &first, false), S_OK);
  // Setting the same format again does not replace the first medium, so the earlier one still
  // answers below.
  ASSERT_EQ(data.SetData(&text, &second, false), S_OK);
  ASSERT_EQ(data.GetData(&text, &out), S_OK);
  EXPECT_EQ(*out.block, "first");
  // A copy: changing it leaves the stored medium as it was.
  *out.block = "changed";
  StgMedium again;
  ASSERT_EQ(data.GetData(&text, &again), S_OK);
  EXPECT_EQ(*again.block, "first");
  EXPECT_EQ(*first.block, "first");  // the caller's own stays with the caller

  FormatEtc icon{CF_UNICODETEXT, DVASPECT_ICON};
  EXPECT_EQ(data.GetData(&icon, &out), DV_E_FORMATETC);
  // GetData gave the same code for this as for an empty object, while QueryGetData tells that the
  // aspect is what failed.
  EXPECT_EQ(data.QueryGetData(&icon), DV_E_DVASPECT);
  FormatEtc other{CF_TEXT};
  EXPECT_EQ(data.QueryGetData(&other), DV_E_CLIPFORMAT);  // the last pair's medium matched
  FormatEtc other_stream{CF_TEXT, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
  // Both format and medium differ from what is stored, and the medium's code is the one reported.
  EXPECT_EQ(data.QueryGetData(&other_stream), DV_E_TYMED);
  EXPECT_EQ(data.QueryGetData(&text), S_OK);
}

TEST(SdkDataObjectTest, SetDataChecksTheMediumAndEnumeratesOnlyForGet) {
  nim_comp::SdkDataObject data;
  FormatEtc global{CF_TEXT};
  StgMedium stream = Block(TYMED_ISTREAM, "s");
  // The format stands for global memory by default and the medium is a stream, so the pair is
  // refused.
  EXPECT_EQ(data.SetData(&global, &stream, false), E_FAIL);
  EXPECT_EQ(data.SetData(nullptr, &stream, false), E_INVALIDARG);
  // Holds one entry beforehand, so that the empty result proves the list was cleared.
  std::vector<FormatEtc> formats{FormatEtc{}};
  EXPECT_EQ(data.EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  EXPECT_TRUE(formats.empty());  // nothing was stored

  // Taken over: the caller's medium is emptied.
  StgMedium owned = Block(TYMED_HGLOBAL, "owned");
  ASSERT_EQ(data.SetData(&global, &owned, true), S_OK);
  EXPECT_FALSE(owned.block);
  FormatEtc stream_format{CF_UNICODETEXT, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
  StgMedium shared = Block(TYMED_ISTREAM, "shared");
  ASSERT_EQ(data.SetData(&stream_format, &shared, false), S_OK);
  StgMedium out;
  ASSERT_EQ(data.GetData(&stream_format, &out), S_OK);
  EXPECT_EQ(out.block, shared.block);  // streams are shared, not copied

  ASSERT_EQ(data.EnumFormatEtc(DATADIR_GET, &formats), S_OK);
  // The formats come in the order they were stored, and the refused stream above left no entry.
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[0].format, CF_TEXT);
  EXPECT_EQ(formats[1].format, CF_UNICODETEXT);
  EXPECT_EQ(data.EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
  EXPECT_TRUE(formats.empty());
}

TEST(SdkDataObjectTest, MediaAreUtf8WithOneZeroByte) {
  nim_comp::SdkDataObject data;
  const ClipFormat rich = RegisterClipboardFormat(nim_comp::kRichEditFormatName);
  nim_comp::SetClipboardMedium(&data, CF_TEXT, L"文a");
  nim_comp::SetClipboardMedium(&data, rich, L"<x/>");
  StgMedium out;
  FormatEtc text{CF_TEXT};
  ASSERT_EQ(data.GetData(&text, &out), S_OK);
  // The literal is split after \x87 because "a" is a hex digit and would be taken into the escape.
  // The bytes are three for the first character, one for "a" and the final zero, five in all.
  EXPECT_EQ(*out.block, std::string("\xE6\x96\x87" "a") + '\0');
  FormatEtc xml{rich};
  ASSERT_EQ(data.GetData(&xml, &out), S_OK);
  EXPECT_EQ(*out.block, std::string("<x/>") + '\0');
}

}  // namespace

namespace {

TEST(TaskbarTabItemTest, DisabledWithoutWindowNeverRegistered) {
  nim_comp::TaskbarTabItem item(nullptr);
  EXPECT_FALSE(item.IsEnabled());
  item.Init(L"session-id");
  EXPECT_EQ(item.GetHWND(), 0u);
  EXPECT_EQ(item.GetWindowClassName(), L"Nim.TaskbarItem");
  nim_comp::TaskbarManager manager;
  EXPECT_EQ(manager.GetTaskbarList(), nullptr);
  // With no taskbar list the manager cannot register the item, so the call returns false and the
  // item stays unregistered.
  EXPECT_FALSE(manager.AddTaskbar(item));
  EXPECT_FALSE(item.IsRegistered());
  const std::int32_t on = 1;
  EXPECT_EQ(nim_comp::SetDwmWindowAttribute(0, 10, &on), 1);
  EXPECT_EQ(nim_comp::InvalidateDwmIconicBitmaps(0), 1);
}

}  // namespace
