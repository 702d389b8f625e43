#include "window/Form1.h"
#include "desktop/DisplayCheck.h"
#include "desktop/FontPreload.h"
#include "desktop/Platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Qt would abort without a display: say what is missing and end instead.
    if (!displayAvailable(argc, argv))
        return 1;
    preferPlatform();
    FontPreload fonts;
    QApplication app(argc, argv);
    fonts.fillDatabase();
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pegondralo.PegOndralo"));
    Form1 form;
    form.show();
    // Long done: the window has measured its text by now.
    fonts.wait();
    return app.exec();
}
