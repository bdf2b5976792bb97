// The start-up benchmark's baseline: the least a Qt Widgets program does to show a window
// (make the application, show one widget), measured the same way as the program (the
// benchmark preloads the same window probe into both), so the program's figure can be read
// against what Qt itself costs on this machine.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(380, 320);
  window.show();
  return app.exec();
}
