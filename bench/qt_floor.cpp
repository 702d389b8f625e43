// The least a Qt 6 Widgets window like the game's costs on this system: a main
// window of the game's size with the same menu bar and one label, nothing
// else. bench/run launches it beside the games, to show how much of
// peg-ondralo's start-up and memory is the toolkit's and how much its own.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    QMenuBar *bar = window.menuBar();
    bar->addAction(QStringLiteral("Istruzioni"));
    QMenu *menu = bar->addMenu(QStringLiteral("Ricomincia"));
    for (const char *entry : {"Schema classico", "Croce greca", "Croce latina", "Schema europeo"})
        menu->addAction(QString::fromLatin1(entry));
    bar->addAction(QStringLiteral("Soluzione"));
    window.setCentralWidget(new QLabel(QStringLiteral("schema Classico")));
    window.setFixedSize(508, 492);
    window.show();
    return app.exec();
}
