#pragma once
// The main window: a face over the game object that shows it (board, status
// bar, sounds, win dialog), turns the mouse into moves, and draws the board
// through an off-screen back buffer.

#include "game/PaintBox.h"
#include "game/StatusBar.h"
#include "game/Board.h"
#include "game/BoardRenderer.h"
#include "game/DragController.h"
#include "game/GameSounds.h"
#include "model/Game.h"
#include "model/Map.h"
#include "model/Puzzles.h"
#include "records/GameInfo.h"
#include "settings/Options.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QComboBox;
class TAssist;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScreen;
class QToolButton;

class TForm1 : public QWidget, public IGameInfo, private IGameListener {
    Q_OBJECT

public:
    static constexpr std::int32_t StartWidth = 465;
    static constexpr std::int32_t StartHeight = 549;

    // Builds the controls and runs FormCreate, so the first game is ready
    // before the window is shown.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Controls, under their layout names.
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QToolButton* btReset = nullptr;
    QToolButton* btConfig = nullptr;
    QToolButton* btAbout = nullptr;
    QToolButton* btInternet = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

    // The game lives in the game object; these are the window's names for it.
    TGame& Game() { return *game; }
    const TGame& Game() const { return *game; }
    std::int32_t gameLevel() const { return game->Puzzle(); }
    std::int32_t movedSteps() const { return game->Moves(); }
    bool solved() const { return game->Solved(); }
    const TMap& map() const { return game->Position().Map(); }

    // What the window shows of the game.
    std::unique_ptr<TPuzzles> puzzles;
    std::unique_ptr<TBoard> board;
    std::int32_t frameWidth = 0;
    std::int32_t frameHeight = 0;
    TOptions options;
    TGameSounds& Sounds() { return sounds; }
    std::unique_ptr<TBitmap> backImage;
    TRect paintRect;
    QString defaultBrowser;
    bool browserLookedUp = false;

    // Drag state, kept by the drag controller. grabbedBlock keeps naming the
    // last grabbed block after the release; Dragging() tells whether a drag
    // is actually in progress.
    TBlock* grabbedBlock() const { return drag.GrabbedBlock(); }
    std::int32_t dragX() const { return drag.DragX(); }
    std::int32_t dragY() const { return drag.DragY(); }
    std::int32_t rangeL() const { return drag.RangeL(); }
    std::int32_t rangeR() const { return drag.RangeR(); }
    std::int32_t rangeU() const { return drag.RangeU(); }
    std::int32_t rangeD() const { return drag.RangeD(); }
    bool Dragging() const { return drag.Dragging(); }

    // The board origin, the press point and the movable axes live in the
    // context every block of the game reads at each call.
    std::int32_t shiftX() const { return dragContext.shiftX; }
    std::int32_t shiftY() const { return dragContext.shiftY; }
    std::int32_t downX() const { return dragContext.downX; }
    std::int32_t downY() const { return dragContext.downY; }
    std::int32_t movableAxes() const { return dragContext.movableAxes; }
    const TDragContext& DragContext() const { return dragContext; }

    // Start-up and games.
    void FormCreate();
    void init();
    void ReadInputFile();
    void ComboBox1Change();
    void btResetClick();
    void WinGame();
    std::int32_t getGameLevel() const override { return gameLevel(); }
    std::int32_t getMovedSteps() const override { return movedSteps(); }
    void FormDestroy();

    // Drawing.
    void SetBrushStyle(TCanvas& canvas, std::uint8_t style);
    void PaintBGColor();
    void DrawBoundary(TBoard& target);
    void FindLandingCoordinates(TBoard& target);
    void DrawLandingArea();
    void UpdateImage();
    void FindShiftXY();
    void FormPaint();
    void FormResize();
    TBoardRenderer& Renderer() { return *renderer; }
    // The block under the letter; none for a letter the board lacks.
    TBlock* BlockOf(char letter) const;

    // The board's mouse handlers; x and y are PaintBox1 pixels.
    void PaintBox1MouseDown(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y);
    void PaintBox1MouseMove(Qt::MouseButtons held, std::int32_t x, std::int32_t y);
    void PaintBox1MouseUp(Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y);
    // Shows a block carried with the keys at the map cell it has been slid
    // to, or back on its own.
    void ShowCarried(char letter, std::int32_t col, std::int32_t row);
    // Tells a screen reader what the board holds now: every block, the
    // keyboard cursor and the block picked up.
    void DescribeBoard();
    // Tells a screen reader that the block cannot go that way ('L', 'R', 'U', 'D').
    void AnnounceRefused(char letter, char direction);
    // Ends a drag whose release will not come (the window lost the mouse or
    // the focus): the block goes back to the cell it came from.
    void CancelDrag();
    // The board takes the keyboard focus now and keeps it once pending
    // focus changes (a closing popup or dialog) are done.
    void GiveFocusToBoard();

    // Handlers that open the other windows and read the options file. They
    // are virtual so that the modules owning those windows, and tests, can
    // supply them.
    virtual void popupWinMessage();
    virtual void btConfigClick();
    virtual void btAboutClick();
    virtual void btInternetClick(QObject* sender);
    virtual void ReadConfigOptionsFromFile();

protected:
    // For subclasses whose overrides must already be in place during
    // start-up: builds the controls only; the subclass calls FormCreate.
    struct TDeferCreate {};
    TForm1(TDeferCreate, QWidget* parent = nullptr);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Everything the window shows follows the game from here, in this order:
    // the board, the extras drawn over it, the count, the sound, the win.
    void GameChanged(const TGame& changed, const TGameChange& change) override;
    void BuildControls();
    TBoardGeometry Geometry() const;
    void ShowMoves();
    void Announce(const TGameChange& change);
    void ShowSettled(TBlock& block);
    void FitOuterSize();
    void PlaceOnScreen(const QScreen* screen, const QSize& frame);

    TDragContext dragContext;
    TDragController drag{dragContext};
    TGameSounds sounds{options};
    // Made in FormCreate, after the catalogue it plays from.
    std::unique_ptr<TGame> game;
    // Made with the back buffer in FormCreate.
    std::unique_ptr<TBoardRenderer> renderer;
    bool outerSizeFitted = false;
    bool shownOnce = false;

public:
    // Undo, hints, the solution, keyboard play and the player's bests; last,
    // so that it goes first, while the window is still whole.
    std::unique_ptr<TAssist> assist;
};
