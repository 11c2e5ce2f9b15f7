#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lumenfold V8.2.2"));
    QLabel window(QStringLiteral("Lumenfold V8.2.2"));
    window.setWindowTitle(QStringLiteral("Lumenfold V8.2.2"));
    window.resize(480, 120);
    window.show();
    return app.exec();
}
