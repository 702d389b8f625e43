// Writes the 48 x 48 window icon drawn in code as a PNG for the icon theme, or
// checks that a PNG written earlier still shows the same icon.
//
//   peg-icon write FILE
//   peg-icon check FILE   exit status 1 when FILE differs from the icon in code

#include "assets/Artwork.h"

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

namespace {

// Largest difference of any channel of any pixel, 255 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != "write" && args[1] != "check")) {
        std::fprintf(stderr, "usage: peg-icon write|check FILE.png\n");
        return 2;
    }
    const QString file = args[2];
    const QImage icon = Artwork::iconPicture()->image(1.0).convertToFormat(QImage::Format_ARGB32);

    if (args[1] == "write") {
        if (!icon.save(file, "PNG")) {
            std::fprintf(stderr, "peg-icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
        return 0;
    }

    const QImage saved(file);
    if (saved.isNull()) {
        std::fprintf(stderr, "peg-icon: cannot read %s\n", qPrintable(file));
        return 1;
    }
    // A little slack for rounding; a changed drawing moves pixels by far more.
    const int difference = largestDifference(icon, saved.convertToFormat(QImage::Format_ARGB32));
    if (difference > 2) {
        std::fprintf(stderr,
                     "peg-icon: %s no longer matches the icon drawn in code (largest difference %d);"
                     " refresh it with scripts/icon\n",
                     qPrintable(file), difference);
        return 1;
    }
    return 0;
}
