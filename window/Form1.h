#pragma once

#include "assets/Picture.h"
#include "board/Grid.h"
#include "board/Module1.h"
#include "desktop/ScreenMetrics.h"
#include "desktop/X11Window.h"
#include "sound/Bell.h"

#include <QMainWindow>
#include <array>
#include <vector>

class PictureSlot;
class TwipsLabel;
class QAction;
class QMenu;

// An artwork list: pictures addressed by a 1-based index.
class ImageList
{
public:
    ImageList() = default;
    explicit ImageList(std::vector<PictureRef> pictures) : m_pictures(std::move(pictures)) {}
    int ListCount() const { return int(m_pictures.size()); }
    // 1 <= index <= ListCount()
    const PictureRef &ListImage(int index) const { return m_pictures.at(size_t(index - 1)); }

private:
    std::vector<PictureRef> m_pictures;
};

// Form1's picture slots Image1: slots 0..36 show the holes (slot = hole,
// board/Grid.h), and these four follow them.
namespace Slot {
constexpr int floatingPeg = 37;  // carries the lifted peg during a drag
constexpr int diagram = 38;      // guided mode's diagram of the next move
constexpr int logo = 39;
constexpr int instructions = 40; // the rules panel
constexpr int count = 41;
} // namespace Slot
static_assert(Slot::floatingPeg == holeCount, "the four slots follow the holes");

// The game's one window: 41 picture slots, three labels, the menu bar and the
// artwork lists. Its handlers are named after control and event and call the
// routines of its Module1.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // metrics describe the display; by default those of the screen the player is using.
    explicit Form1(const ScreenMetrics &metrics = ScreenMetrics::ofPlayersScreen());
    ~Form1() override;

    const ScreenMetrics &metrics() const { return m_metrics; }
    Module1 &module() { return m_module; }
    const Module1 &module() const { return m_module; }

    // Controls, addressed by index as the game's routines expect.
    std::array<PictureSlot *, Slot::count> Image1{};
    std::array<TwipsLabel *, 3> Label1{};
    QAction *mnuIstruzioni = nullptr;
    QMenu *mnuOpzioni = nullptr;
    QAction *mnuClassico = nullptr;
    QAction *mnuGreca = nullptr;
    QAction *mnuLatina = nullptr;
    QAction *mnuEuropeo = nullptr;
    QAction *mnuSoluzione = nullptr;
    QAction *MnuEscliDaSol = nullptr;
    ImageList ImageList1; // board pieces: 3 per board kind
    ImageList ImageList2; // the 32 diagrams of guided mode

    // The slot that took the first press of the mouse gesture in progress, if any.
    PictureSlot *gestureSlot = nullptr;

    // The client area, in twips (6096 x 5676 as laid out).
    float ClientWidth() const { return m_clientWidth; }
    float ClientHeight() const { return m_clientHeight; }
    void setClientSize(float widthTwips, float heightTwips);
    // Centres the whole window, frame and menu bar included, on the screen of
    // its metrics; before the window is first shown, the frame is the one it will get.
    void centreOnScreen();

    // Shows or hides the window. Under an X window manager that tells its
    // frame on request, the first show waits for the answer, in the event
    // loop; then the start-up runs and the window is mapped centred
    // (showEvent).
    void setVisible(bool visible) override;

    // The system beep; beeped() tells whoever listens that it sounded.
    void Beep();

    // Event handlers, each in the file named above its group.
    // window/drag.cpp: the mouse over a picture slot (Index), offsets X, Y in pixels.
    void Image1_MouseDown(short Index, int Button, int Shift, float X, float Y);
    void Image1_MouseMove(short Index, int Button, int Shift, float X, float Y);
    void Image1_MouseUp(short Index, int Button, int Shift, float X, float Y);
    // window/commands.cpp: the first show, and the menu entries (made there too).
    void Form_Activate();
    void mnuIstruzioni_Click();
    void mnuClassico_Click();
    void mnuGreca_Click();
    void mnuLatina_Click();
    void mnuEuropeo_Click();
    void mnuSoluzione_Click();
    void MnuEscliDaSol_Click();
    // Here: the window's end.
    void Form_Terminate() {}

signals:
    void beeped();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void keepOwnSize();
    void createSlots();
    void createLabels();
    void createMenus(); // window/commands.cpp, beside the menu handlers
    void stackControls();

    ScreenMetrics m_metrics;
    float m_clientWidth = 6096;
    float m_clientHeight = 5676;
    bool m_started = false;
    // Set where the window manager must choose among several monitors (see
    // Platform.h): the window asks for no place until it is on the screen.
    bool m_awaitingManagersMonitor = false;
    // The frame the window was last centred with, as the manager told it.
    QMarginsF m_frameCentredWith;
    bool m_frameAsked = false; // of the X window manager, before the first show
    bool m_onlyMinimumSize = false; // see onlyMinimumSize() in Platform.h
    Bell m_bell;
    Module1 m_module{*this};
    X11Window m_x11{*this};
};
