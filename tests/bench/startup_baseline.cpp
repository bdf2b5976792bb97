// The start-up benchmark's baseline: the least a Qt Widgets program does to show a window
// (make the application, show one widget), reporting through the same ready file as the
// program, so the program's figure can be read against what Qt itself costs on this machine.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(380, 320);
  window.show();
  QTimer::singleShot(0, [] {
    const char* ready = std::getenv("TALVO_TEST_READY_FILE");
    if (!ready) return;
    const std::string temp = std::string(ready) + ".tmp";
    if (FILE* out = std::fopen(temp.c_str(), "w")) {
      std::fprintf(out, "%d\nbaseline\n\n", static_cast<int>(getpid()));
      std::fclose(out);
      std::rename(temp.c_str(), ready);
    }
  });
  return app.exec();
}
