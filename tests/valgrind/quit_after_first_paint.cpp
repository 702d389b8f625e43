// Loaded with LD_PRELOAD into the real game for the memory check only: once
// the window has been painted, it asks the application to quit, so that
// start-up, the first paint and the normal shutdown all run under the checker.
// The game itself has no way to be told to quit, and needs none.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {

class QuitAfterFirstPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_quitting) {
            m_quitting = true;
            // Let the rest of this paint pass finish first.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_quitting = false;
};

void install()
{
    auto *filter = new QuitAfterFirstPaint;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
