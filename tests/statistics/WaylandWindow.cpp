// A plain window whose application id is the first argument: a native Wayland client
// for the whole-program checks on a compositor.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc > 1) QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[1]));
    QLabel window(QStringLiteral("window"));
    window.resize(200, 100);
    window.show();
    return application.exec();
}
