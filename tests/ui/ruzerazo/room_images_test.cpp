// The room window's pictures: every image its skins name (the window's skin with its includes,
// the seat, the message rows, the message-list menu) and every image its code names is there,
// decodes, and is the size the skin lays it out at, so nothing is drawn stretched, squeezed or
// not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/app_dirs.h"
#include "platform/base/path_util.h"
#include "platform/base/string_util.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/core/image.h"
#include "platform/ui/skin/attributes.h"
#include "ruzerazo/window/items/msg_item_names.h"
#include "ruzerazo/window/seat_board.h"
#include "source_dir.h"
#include "ui/image_view/user_level.h"

namespace room_images_test {

namespace fs = std::filesystem;

constexpr wchar_t kRoomFolder[] = L"ruzerazo";

// One element of a skin file with its attributes (those of its class included).
struct Element {
  std::wstring skin;    // the skin file, relative to the theme
  std::wstring folder;  // the skin's folder, relative to the theme
  std::wstring tag;
  std::map<std::wstring, std::wstring> attributes;

  std::wstring Get(const std::wstring& key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? std::wstring() : it->second;
  }
  // A width or height in pixels; 0 for "auto", "stretch" or none.
  int Pixels(const std::wstring& key) const {
    const std::wstring value = Get(key);
    if (value.empty() || value.find_first_not_of(L"0123456789") != std::wstring::npos) return 0;
    return std::stoi(value);
  }
};

std::wstring ReadSkin(const std::wstring& skin) {
  const std::string path = talvo_test::ThemeDir() + "/" + nbase::WideToUTF8(skin);
  return nbase::UTF8ToWide(nbase::ReadFileToString(path).value_or(""));
}

// The elements of the skins, following their includes; classes are merged into the elements
// that use them.
std::vector<Element> ReadSkins(const std::vector<std::wstring>& roots) {
  const std::wregex tag(LR"re(<(\w+)((?:\s+[\w:]+="[^"]*")*)\s*/?>)re");
  const std::wregex attribute(LR"re(([\w:]+)="([^"]*)")re");
  std::vector<Element> elements;
  std::map<std::wstring, std::map<std::wstring, std::wstring>> classes;
  std::set<std::wstring> read;
  std::vector<std::wstring> pending = roots;
  while (!pending.empty()) {
    const std::wstring skin = pending.back();
    pending.pop_back();
    if (!read.insert(skin).second) continue;
    const std::wstring text = ReadSkin(skin);
    EXPECT_FALSE(text.empty()) << nbase::WideToUTF8(skin) << " is there";
    const std::wstring folder = fs::path(skin).parent_path().wstring();
    for (std::wsregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it) {
      Element element{skin, folder, (*it)[1].str(), {}};
      const std::wstring attrs = (*it)[2].str();
      for (std::wsregex_iterator a(attrs.begin(), attrs.end(), attribute), aend; a != aend; ++a) {
        element.attributes[(*a)[1].str()] = (*a)[2].str();
      }
      if (element.tag == L"Include") pending.push_back(element.Get(L"source"));
      if (element.tag == L"Class") classes[element.Get(L"name")] = element.attributes;
      elements.push_back(std::move(element));
    }
  }
  for (Element& element : elements) {
    if (element.tag == L"Class" || element.Get(L"class").empty()) continue;
    for (const auto& [key, value] : classes[element.Get(L"class")]) element.attributes.try_emplace(key, value);
  }
  return elements;
}

std::vector<std::wstring> RoomSkins() {
  std::vector<std::wstring> skins = {L"ruzerazo/chat_room_form.xml", L"ruzerazo/ui_seat_view.xml",
                                     L"menu/msg_list_menu.xml"};
  for (const auto& entry : fs::directory_iterator(talvo_test::ThemeDir() + "/ruzerazo")) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.rfind(L"msg_item_", 0) == 0 && entry.path().extension() == ".xml") skins.push_back(L"ruzerazo/" + name);
  }
  return skins;
}

struct Loaded {
  std::wstring path;
  ui::Image image;
};

// The picture a skin of `folder` or the room code names, as the program finds it: the
// program's own pictures ("res/...") in its folder, the others in the theme.
Loaded Load(const std::wstring& folder, const std::wstring& name) {
  Loaded loaded;
  const std::wstring file = ui::skin::ParseImageDescription(name).file;
  loaded.path = file.rfind(L"res/", 0) == 0 ? GetModuleDir() + file : ui::GlobalManager::GetResFullPath(folder, file);
  loaded.image.Load(loaded.path);
  return loaded;
}

TEST(RoomImagesTest, EveryImageTheRoomSkinsNameIsThereDecodesAndHasItsLaidOutSize) {
  int images = 0;
  for (const Element& element : ReadSkins(RoomSkins())) {
    if (element.tag == L"Class") continue;
    for (const auto& [key, value] : element.attributes) {
      if (key.size() < 5 || key.compare(key.size() - 5, 5, L"image") != 0 || value.empty()) continue;
      const std::string where = nbase::WideToUTF8(element.skin + L": " + element.tag + L" " +
                                                  element.Get(L"name") + L" " + key + L"=" + value);
      const Loaded loaded = Load(element.folder, value);
      ++images;
      ASSERT_TRUE(fs::exists(fs::path(loaded.path))) << where;
      ASSERT_TRUE(loaded.image.IsValid()) << where << " decodes";
      const ui::skin::ImageDescription desc = ui::skin::ParseImageDescription(value);
      int width = element.Pixels(L"width");
      int height = element.Pixels(L"height");
      if (desc.has_dest) {
        width = desc.dest.right - desc.dest.left;
        height = desc.dest.bottom - desc.dest.top;
      }
      // A picture over a box that grows with its content or the window has no size to match.
      if (width > 0) EXPECT_EQ(loaded.image.GetWidth(), width) << where;
      if (height > 0) EXPECT_EQ(loaded.image.GetHeight(), height) << where;
    }
  }
  EXPECT_GT(images, 5);
}

TEST(RoomImagesTest, ThePicturesTheCodePutsOnSeatsAndRowsFitTheirControls) {
  namespace look = seat_look;
  namespace rows = msg_item_names;
  struct Case {
    std::wstring skin;
    std::wstring control;
    std::vector<std::wstring> images;
  };
  const Case cases[] = {
      {L"ruzerazo/ui_seat_view.xml", L"seat",
       {look::kSeatImage, look::kShutSeatImage, look::kBossSeatImage, look::kDefaultFace}},
      {L"ruzerazo/ui_seat_view.xml", L"ctrl_bg", {look::kBossDecoration}},
      {L"ruzerazo/ui_seat_view.xml", L"mask", {look::kMuteMask}},
      {L"ruzerazo/ui_seat_view.xml", L"king", {look::kKingTag, look::kQueenTag}},
      {L"ruzerazo/ui_seat_view.xml", L"select_love",
       {look::kUnselectFrame, look::kSelectFemaleFrame, look::kSelectMaleFrame}},
      // The name's background grows with the name: its height only.
      {L"ruzerazo/ui_seat_view.xml", L"name_box", {look::kFemaleNameBk, look::kMaleNameBk}},
      {L"ruzerazo/msg_item_base.xml", rows::kGender, {rows::kMale, rows::kFemale}},
      {L"ruzerazo/msg_item_base.xml", rows::kDegree,
       {rows::kOwnerBadge, rows::kAdminBadge, rows::kGiftAdminBadge, rows::kHostBadge, rows::kRadioHostBadge}},
      {L"ruzerazo/msg_item_base.xml", rows::kGuardDegree, {rows::kGoldGuard, rows::kSilverGuard, rows::kBronzeGuard}},
      // The radio room's guard captions, full and empty.
      {L"ruzerazo/chat_room_form.xml", L"gold_seat_name", {rows::kGoldGuard, L"label_radio_gold_empty.png"}},
      {L"ruzerazo/chat_room_form.xml", L"silver_seat_name", {rows::kSilverGuard, L"label_radio_silver_empty.png"}},
      {L"ruzerazo/chat_room_form.xml", L"bronze_seat_name", {rows::kBronzeGuard, L"label_radio_bronze_empty.png"}},
      {L"ruzerazo/chat_room_form.xml", L"bronze_seat_name2", {rows::kBronzeGuard, L"label_radio_bronze_empty.png"}},
      // The sender's VIP level: the first, a group without numbers, the last of the table, the
      // legendary levels beyond it.
      {L"ruzerazo/msg_item_base.xml", rows::kVip,
       {GetDiamondLevelIconPath(1), GetDiamondLevelIconPath(31), GetDiamondLevelIconPath(115),
        GetDiamondLevelIconPath(116), GetDiamondLevelIconPath(230)}},
  };
  for (const Case& c : cases) {
    const Element* control = nullptr;
    const std::vector<Element> elements = ReadSkins({c.skin});
    for (const Element& element : elements) {
      if (element.Get(L"name") == c.control) control = &element;
    }
    ASSERT_NE(control, nullptr) << nbase::WideToUTF8(c.skin + L" " + c.control);
    for (const std::wstring& name : c.images) {
      const std::string where = nbase::WideToUTF8(c.control + L": \"" + name + L"\"");
      const Loaded loaded = Load(kRoomFolder, name);
      ASSERT_TRUE(loaded.image.IsValid()) << where << " at " << nbase::WideToUTF8(loaded.path);
      if (control->Pixels(L"width") > 0) EXPECT_EQ(loaded.image.GetWidth(), control->Pixels(L"width")) << where;
      EXPECT_EQ(loaded.image.GetHeight(), control->Pixels(L"height")) << where;
    }
  }
}

TEST(RoomImagesTest, EveryImageTheRoomCodeNamesIsThereAndDecodesATrailingBlankIncluded) {
  // The names as the room window's sources write them: a picture's file name in a wide literal.
  const std::wregex literal(LR"re(L"([^"]+\.(?:png|jpg|gif)\s*)")re");
  const fs::path sources = fs::path(talvo_test::SourceDir()) / "src" / "ruzerazo" / "window";
  std::set<std::wstring> names;
  for (const auto& entry : fs::recursive_directory_iterator(sources)) {
    const std::wstring text = nbase::UTF8ToWide(nbase::ReadFileToString(entry.path().string()).value_or(""));
    for (std::wsregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
      names.insert((*it)[1].str());
    }
  }
  ASSERT_TRUE(names.count(L"btn_master.png ")) << "the owner's badge keeps its trailing blank";
  ASSERT_TRUE(names.count(L"label_radio_gold_empty.png"));
  for (const std::wstring& name : names) {
    const Loaded loaded = Load(kRoomFolder, name);
    EXPECT_TRUE(loaded.image.IsValid()) << "\"" << nbase::WideToUTF8(name) << "\" at " << nbase::WideToUTF8(loaded.path);
  }
}

}  // namespace room_images_test
