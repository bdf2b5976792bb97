// richtext_peer: a small program holding two chat inputs ("MenuedRichEdit" with the program's
// callback, limit 5000) and the emoji picker's button "btn_face", so that tests can copy, cut,
// paste, drag and drop rich text between two processes on one X server. The tests drive its
// window through the preloaded driver; what the driver cannot do a user's way comes on stdin.
//
// Commands on stdin, one per line (BOX is "box_a" or "box_b"):
//   place X Y        the window's top-left corner on the screen     -> placed {x, y}
//   image BOX PATH   an image inserted at BOX's caret                -> inserted {box, ok}
//   file BOX PATH    a file inserted at BOX's caret                  -> inserted {box, ok}
//   content BOX      the box as a message reads it                   -> content {box, text, items}
//   show TEXT        TEXT (its emoji tags as faces) in the read-only "view"  -> shown {faces}
//   quit
// Events, besides the answers above: ready; emoji {tag, inserted} and sticker {set, name} (a
// pick in the picker), picker_closed; limit {box} (an image or file refused: the box is full);
// ole {box, call: "get"|"accept", operation, really, result} for every call of a box's callback;
// link {address} (a click on a web address in "view"); drag_over (a drag moved over the window, told once the move is handled and answered); ended.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "app/threads.h"
#include "im/richtext/emoji_form.h"
#include "im/richtext/emoji_insert.h"
#include "im/richtext/emoji_table.h"
#include "im/richtext/image_object.h"
#include "im/richtext/rich_edit_ole_callback.h"
#include "im/richtext/rich_edit_reading.h"
#include "peer_events.h"
#include "platform/base/framework_thread.h"
#include "platform/base/message_loop.h"
#include "platform/base/string_util.h"
#include "platform/ui/controls/option.h"
#include "platform/ui/controls/rich_edit.h"
#include "platform/ui/core/global_manager.h"
#include "platform/ui/window/window_messages.h"
#include "source_dir.h"
#include "ui/custom_control_factory.h"
#include "ui/window/window_ex.h"

namespace richtext_peer {
namespace {

using talvo_test::Emit;

// The program's callback, each call told on stdout before its answer goes back to the edit.
class ReportingCallback : public nim_comp::IRichEditOleCallbackEx {
 public:
  ReportingCallback(ui::RichEdit* edit, std::string box)
      : IRichEditOleCallbackEx(edit, [box] { Emit("limit", Fields(box)); }), box_(std::move(box)) {}

  ui::HRESULT GetClipboardData(ui::CharRange range, std::uint32_t operation,
                               std::shared_ptr<ui::DataObject>* data) override {
    const ui::HRESULT result = IRichEditOleCallbackEx::GetClipboardData(range, operation, data);
    Report("get", operation, true, result);
    return result;
  }
  ui::HRESULT QueryAcceptData(ui::DataObject* data, ui::ClipFormat* format, std::uint32_t operation,
                              bool really) override {
    const ui::HRESULT result = IRichEditOleCallbackEx::QueryAcceptData(data, format, operation, really);
    Report("accept", operation, really, result);
    return result;
  }

 private:
  static Json::Value Fields(const std::string& box) {
    Json::Value fields;
    fields["box"] = box;
    return fields;
  }
  void Report(const char* call, std::uint32_t operation, bool really, ui::HRESULT result) const {
    Json::Value fields = Fields(box_);
    fields["call"] = call;
    fields["operation"] = operation;
    fields["really"] = really;
    fields["result"] = static_cast<Json::Int>(result);
    Emit("ole", fields);
  }

  std::string box_;
};

// A drag over this program's windows, told after Qt has handled the move and answered the
// source, so a test knows the source has heard whether it may drop here.
class DragWatch : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragMove && watched->isWindowType()) {
      QTimer::singleShot(0, [] { Emit("drag_over"); });
    }
    return false;
  }
};

class PeerWindow : public nim_comp::WindowEx {
 public:
  static constexpr wchar_t kClassName[] = L"RichTextPeer";

  std::wstring GetWindowClassName() const override { return kClassName; }
  std::wstring GetWindowId() const override { return kClassName; }
  std::wstring GetSkinFolder() override {
    return nbase::UTF8ToWide(talvo_test::SourceDir() + "/tests/e2e/richtext/skins");
  }
  std::wstring GetSkinFile() override { return L"richtext_peer.xml"; }

  void InitWindow() override {
    for (const wchar_t* name : {L"box_a", L"box_b"}) {
      auto* box = dynamic_cast<ui::RichEdit*>(FindControl(name));
      if (!box) continue;
      box->SetOleCallback(std::make_shared<ReportingCallback>(box, nbase::WideToUTF8(name)));
      box->AttachSetFocus([this, box](ui::EventArgs*) {
        input_ = box;
        return true;
      });
    }
    input_ = Box("box_a");
    if (auto* view = Box("view")) {
      view->AttachEvent(ui::kEventCustomLinkClick, [view](ui::EventArgs*) {
        Json::Value fields;
        fields["address"] = nbase::WideToUTF8(view->GetClickedLink());
        Emit("link", fields);
        return true;
      });
    }
    if (auto* face = dynamic_cast<ui::Option*>(FindControl(L"btn_face"))) {
      face->AttachSelect([this, face](ui::EventArgs*) {
        OpenPicker(face);
        return true;
      });
    }
  }

  ui::RichEdit* Box(const std::string& name) {
    return dynamic_cast<ui::RichEdit*>(FindControl(nbase::UTF8ToWide(name)));
  }

  void Handle(const std::string& line) {
    std::istringstream in(line);
    std::string command, box_name;
    in >> command;
    if (command == "place") {
      int x = 0, y = 0;
      in >> x >> y;
      const ui::UiRect rect = GetWindowRect();
      SetPos(ui::UiRect{x, y, x + rect.GetWidth(), y + rect.GetHeight()});
      Json::Value fields;
      fields["x"] = x;
      fields["y"] = y;
      Emit("placed", fields);
      return;
    }
    if (command == "show") {
      std::string text;
      std::getline(in >> std::ws, text);
      ui::RichEdit* view = Box("view");
      if (!view) return;
      view->SetText(L"");
      Json::Value fields;
      fields["faces"] = nim_comp::InsertTextWithEmoji(view, nbase::UTF8ToWide(text));
      Emit("shown", fields);
      return;
    }
    in >> box_name;
    ui::RichEdit* box = Box(box_name);
    Json::Value fields;
    fields["box"] = box_name;
    if (!box) {
      fields["line"] = line;
      Emit("error", fields);
      return;
    }
    if (command == "image" || command == "file") {
      std::string path;
      std::getline(in >> std::ws, path);
      const auto on_limit = [box_name] {
        Json::Value limit;
        limit["box"] = box_name;
        Emit("limit", limit);
      };
      const std::wstring wide = nbase::UTF8ToWide(path);
      fields["ok"] = command == "image" ? nim_comp::InsertImage(box, wide, on_limit)
                                        : nim_comp::InsertFile(box, wide, on_limit);
      Emit("inserted", fields);
    } else if (command == "content") {
      fields["text"] = nbase::WideToUTF8(nim_comp::GetRichText(box));
      std::vector<nim_comp::RichEditItem> items;
      nim_comp::GetRichContent(box, items);
      fields["items"] = Json::Value(Json::arrayValue);
      for (const auto& item : items) {
        Json::Value value;
        value["kind"] = item.kind;
        value["text"] = nbase::WideToUTF8(item.text);
        fields["items"].append(value);
      }
      Emit("content", fields);
    } else {
      fields["line"] = line;
      Emit("error", fields);
    }
  }

 private:
  // As the conversation window opens it: 150 left of the button and 350 above it.
  void OpenPicker(ui::Option* face) {
    const ui::UiRect pos = face->GetPos();
    auto* picker = new nim_comp::EmojiForm();
    picker->Popup(
        false, ClientToScreen(ui::UiPoint{pos.left - 150, pos.top - 350}),
        ToWeakCallback([this](const std::wstring& tag) {
          std::wstring file;
          Json::Value fields;
          fields["tag"] = nbase::WideToUTF8(tag);
          fields["inserted"] = nim_comp::GetEmojiFileByTag(tag, file) && input_ &&
                               nim_comp::InsertEmojiImage(input_, file, tag);
          Emit("emoji", fields);
        }),
        [](const std::wstring& set, const std::wstring& name) {
          Json::Value fields;
          fields["set"] = nbase::WideToUTF8(set);
          fields["name"] = nbase::WideToUTF8(name);
          Emit("sticker", fields);
        },
        ToWeakCallback([this, face] {
          face->Selected(false, false);
          if (input_) input_->SetFocus();
          Emit("picker_closed");
        }),
        GetHWND());
  }

  ui::RichEdit* input_ = nullptr;
};

}  // namespace
}  // namespace richtext_peer

int main() {
  ui::GlobalManager::InstallMessagePump();
  nbase::MessageLoop loop(nbase::MessageLoop::Type::kUI);
  nbase::ThreadManager::RegisterThread(kThreadUI);
  ui::GlobalManager::Startup(nbase::UTF8ToWide(talvo_test::ThemeDir()), CreateCustomControl);
  nim_comp::LoadEmojiTable();
  richtext_peer::DragWatch drag_watch;
  QCoreApplication::instance()->installEventFilter(&drag_watch);

  auto* window = new richtext_peer::PeerWindow();
  if (!window->Create(0, L"richtext_peer", ui::UI_WNDSTYLE_DIALOG, 0)) {
    talvo_test::Emit("error");
    return 1;
  }
  window->ShowWindow(true, true);
  const ui::WindowHandle handle = window->GetHWND();
  // Commands come from a reader thread and run on the UI loop in their order.
  std::thread reader([handle] {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line == "quit") break;
      PostTask(kThreadUI, [handle, line] {
        if (auto* peer = dynamic_cast<richtext_peer::PeerWindow*>(ui::Window::FromHandle(handle))) peer->Handle(line);
      });
    }
    PostTask(kThreadUI, [] {
      if (nbase::MessageLoop* current = nbase::MessageLoop::current()) current->Quit();
    });
  });
  reader.detach();
  talvo_test::Emit("ready");
  loop.Run();
  talvo_test::Emit("ended");

  for (ui::WindowHandle open : ui::GetAllWindowHandles()) ui::DestroyWindow(open);
  ui::GlobalManager::Shutdown();
  nbase::ThreadManager::UnregisterThread();
  std::fflush(stdout);
  std::_Exit(0);
}
