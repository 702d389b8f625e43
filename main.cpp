#include "window/Form1.h"
#include "window/Platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    preferPlatform();
    QApplication app(argc, argv);
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pegondralo.PegOndralo"));
    Form1 form;
    form.show();
    return app.exec();
}
