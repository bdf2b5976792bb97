// The start-up benchmark's second baseline: a plain Qt form that draws what the login window
// shows (its texts in the desktop's CJK font, its pictures from the theme, its edits, check
// box, server choice and buttons) with Qt's own widgets and layouts, measured the same way as
// the program (tests/bench/startup_bench.sh preloads the same window probe).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>

namespace {

// An edit with its picture on the left, as the login window's rows.
QWidget* EditRow(const QString& picture, const QString& prompt, bool password) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  auto* icon = new QLabel;
  icon->setPixmap(QPixmap(picture));
  auto* edit = new QLineEdit;
  edit->setPlaceholderText(prompt);
  if (password) edit->setEchoMode(QLineEdit::Password);
  layout->addWidget(icon);
  layout->addWidget(edit);
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const QString login = QString::fromStdString((bin / "themes/default/login").string()) + "/";
  QWidget window;
  window.setWindowTitle(QStringLiteral("登录"));
  window.resize(380, 366);
  auto* layout = new QVBoxLayout(&window);
  auto* title = new QLabel(QStringLiteral("Talvo聊天室"));
  QFont big = title->font();
  big.setPointSize(16);
  title->setFont(big);
  layout->addWidget(title);
  auto* tabs = new QHBoxLayout;
  tabs->addWidget(new QPushButton(QStringLiteral("密码登录")));
  tabs->addWidget(new QPushButton(QStringLiteral("验证码登录")));
  layout->addLayout(tabs);
  layout->addWidget(EditRow(login + "user.png", QStringLiteral("手机号"), false));
  layout->addWidget(EditRow(login + "lock.png", QStringLiteral("密码"), true));
  auto* options = new QHBoxLayout;
  options->addWidget(new QCheckBox(QStringLiteral("记住密码")));
  auto* servers = new QComboBox;
  servers->addItems({QStringLiteral("测试服务器"), QStringLiteral("预发布服务器"), QStringLiteral("正式服务器")});
  options->addWidget(servers);
  layout->addLayout(options);
  layout->addWidget(new QPushButton(QStringLiteral("登录")));
  window.show();
  return app.exec();
}
