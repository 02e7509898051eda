#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Brindle Cash Register Version 7.6"));
    w.showMaximized();
    return app.exec();
}
