// The yardstick of the start-up benchmark: the least a Qt Widgets program
// does to show a window of the game's size.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(465, 549);
    window.show();
    return QApplication::exec();
}
