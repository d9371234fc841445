#include "game/main.h"

#include "about/About.h"
#include "game/Assist.h"
#include "game/BoardLoader.h"
#include "records/WebLinks.h"
#include "records/WinMsg.h"
#include "settings/Config.h"
#include "settings/OptionsFile.h"
#include "platform/Accessible.h"
#include "platform/Clock.h"
#include "platform/Colours.h"
#include "platform/Placement.h"
#include "platform/Resources.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {

constexpr std::int32_t PaintBoxWidth = 440;
constexpr std::int32_t PaintBoxHeight = 465;
// Where the board area sits when the window is no larger than it needs.
constexpr std::int32_t BoardAreaLeft = 8;
constexpr std::int32_t BoardAreaTop = 24;

// "MS Sans Serif" and "Courier New" do not exist here; name the nearest
// fonts that do once, and let every control keep asking for the old names.
void SubstituteFonts()
{
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    QFont::insertSubstitutions("Courier New", {"Liberation Mono", "DejaVu Sans Mono", "Monospace"});
}

QToolButton* MakeToolButton(QWidget* parent, const QString& hint, const char* picture, const QString& fallbackText,
                            const QRect& geometry)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Tab reaches it; a click leaves the keys with the board.
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setGeometry(geometry);
    const QImage image = TResources::LoadImage(picture);
    if (image.isNull()) {
        button->setText(fallbackText);
    } else {
        button->setIcon(QIcon(QPixmap::fromImage(image)));
        button->setIconSize(image.size());
    }
    return button;
}

// A wheel turned over the puzzle list while it does not have the focus would
// throw the game away for a stray scroll; the list answers the wheel only
// once the player has clicked it or tabbed to it.
class TWheelOnlyWithFocus final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            return widget != nullptr && !widget->hasFocus();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TForm1::TForm1(QWidget* parent) : TForm1(TDeferCreate{}, parent)
{
    FormCreate();
}

TForm1::TForm1(TDeferCreate, QWidget* parent) : QWidget(parent)
{
    BuildControls();
}

TForm1::~TForm1()
{
    FormDestroy();
}

void TForm1::BuildControls()
{
    SubstituteFonts();
    setWindowTitle(tr("Morvask"));
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    // The board is drawn on this green whatever the desktop's scheme, so the
    // window's own text is set to read on it.
    SetFixedColours(*this, QColor::fromRgb(BackgroundColor));

    // The layout was drawn on a wider window; Memo1 and Button1 sit right of
    // the part that is shown.
    resize(789, 549);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(472, 8, 257, 257);
    QFont courier("Courier New");
    courier.setPointSize(12);
    Memo1->setFont(courier);
    Memo1->setTabChangesFocus(true);
    // Out of sight: the board, not the box, takes the keys.
    Memo1->setFocusPolicy(Qt::NoFocus);
    HideFromReaders(*Memo1);
    // A reader is offered what a player can see, not the layout's helpers.
    OfferShownChildrenOnly(*this, QAccessible::Window);

    Label1 = new QLabel(tr("Select Game:"), this);
    // The label sizes itself to its text; the substitute font runs a little
    // wider than the one the layout was drawn with.
    Label1->setGeometry(5, 5, std::max(64, Label1->sizeHint().width()), 13);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(false);
    for (int n = 1; n <= TPuzzles::Count; ++n) {
        ComboBox1->addItem(tr("Puzzle %1").arg(n));
    }
    ComboBox1->setMaxVisibleItems(10);
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setGeometry(77, 1, 145, 21);
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    // A click or Tab gives the list the keys; a wheel turned over it must not,
    // or it would take the focus and then the turn.
    ComboBox1->setFocusPolicy(Qt::StrongFocus);
    ComboBox1->installEventFilter(new TWheelOnlyWithFocus(ComboBox1));
    Label1->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(tr("Select Game"));

    btReset = MakeToolButton(this, tr("Play again"), "BTRESET", tr("Reset"), QRect(272, 0, 49, 25));
    btConfig = MakeToolButton(this, tr("Config"), "BTCONFIG", tr("Cfg"), QRect(328, 0, 33, 25));
    btAbout = MakeToolButton(this, tr("About"), "BTABOUT", tr("?"), QRect(368, 0, 33, 25));
    btInternet = MakeToolButton(this, tr("World Records in Internet"), "BTINTERNET", tr("WR"), QRect(408, 0, 33, 25));
    // The toolbar gives the same commands as the keys (made with the extras below).
    connect(btReset, &QToolButton::clicked, this, [this] { assist->Command(TCommand::Reset)->trigger(); });
    connect(btConfig, &QToolButton::clicked, this, [this] { assist->Command(TCommand::Settings)->trigger(); });
    connect(btAbout, &QToolButton::clicked, this, [this] { assist->Command(TCommand::About)->trigger(); });
    connect(btInternet, &QToolButton::clicked, this, [this] { assist->Command(TCommand::RecordsPage)->trigger(); });

    PaintBox1 = new TPaintBox(PaintBoxWidth, PaintBoxHeight, this);
    PaintBox1->move(8, 8);
    PaintBox1->setAccessibleName(tr("Board"));
    PaintBox1->OnMouseDown = [this](Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y) {
        PaintBox1MouseDown(button, held, x, y);
    };
    PaintBox1->OnMouseMove = [this](Qt::MouseButtons held, std::int32_t x, std::int32_t y) {
        PaintBox1MouseMove(held, x, y);
    };
    PaintBox1->OnMouseUp = [this](Qt::MouseButton button, Qt::MouseButtons held, std::int32_t x, std::int32_t y) {
        PaintBox1MouseUp(button, held, x, y);
    };

    // The status bar shares the window's fixed colours.
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setAutoFillBackground(true);
    SetAccessibleRole(*StatusBar1, QAccessible::StatusBar, tr("Status"));
    StatusBar1->setGeometry(0, height() - TStatusBar::Height, width(), TStatusBar::Height);
    StatusBar1->SetPanelText(0, tr("Level: %1").arg(1));

    Button1 = new QPushButton("Button1", this);
    Button1->setGeometry(584, 304, 75, 25);
    Button1->setVisible(false);

    // However small the window is made, the whole board area with the
    // toolbar above it and the status bar below it stays in view.
    QRect needed(BoardAreaLeft, BoardAreaTop, PaintBoxWidth, PaintBoxHeight);
    const QWidget* toolbar[] = {Label1, ComboBox1, btReset, btConfig, btAbout, btInternet};
    for (const QWidget* control : toolbar) {
        needed |= control->geometry();
    }
    setMinimumSize(needed.right() + 1, needed.bottom() + 1 + TStatusBar::Height);

    // The board holds the keyboard focus; Tab goes along the toolbar and
    // back to the board.
    QWidget* const tabOrder[] = {PaintBox1, ComboBox1, btReset, btConfig, btAbout, btInternet};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    PaintBox1->setFocus();

    assist = std::make_unique<TAssist>(*this);
}

void TForm1::FormCreate()
{
    // The frame is not known before the window is shown: place the window
    // as if it had none, and again once it is known.
    PlaceOnScreen(QGuiApplication::primaryScreen(), QSize(0, 0));
    Memo1->move(-1000, -1000);
    backImage = std::make_unique<TBitmap>(PaintBox1->width(), PaintBox1->height());
    PaintBox1->move(BoardAreaLeft, BoardAreaTop);
    paintRect = {0, 0, PaintBox1->width(), PaintBox1->height()};
    renderer = std::make_unique<TBoardRenderer>(*backImage, *PaintBox1, paintRect);
    puzzles = std::make_unique<TPuzzles>();
    game = std::make_unique<TGame>(*puzzles);
    game->AddListener(*this);
    ReadConfigOptionsFromFile();
    Random().Seed(static_cast<std::uint64_t>(Clock().Now().toMSecsSinceEpoch()));
    init();
}

void TForm1::init()
{
    drag.Reset();
    board = std::make_unique<TBoard>();
    frameWidth = 167;
    frameHeight = 207;
    ShowMoves();
    // A pack puzzle is named in the level's panel; the list keeps showing
    // the described puzzle last chosen from it.
    const QString level = game->PackPuzzle() ? QString::fromStdString(game->PuzzleName())
                                             : tr("Level: %1").arg(gameLevel());
    StatusBar1->SetPanelText(0, level);
    StatusBar1->SetPanelText(2, solved() ? tr("Puzzle Solved!") : tr("Puzzle: unsolved"));
    if (!game->PackPuzzle() && ComboBox1->currentIndex() != gameLevel() - 1) {
        ComboBox1->setCurrentIndex(gameLevel() - 1);
    }
    ReadInputFile();
    SetBrushStyle(PaintBox1->Canvas(), 0);
    PaintBox1->Canvas().FillRect(paintRect.Left, paintRect.Top, paintRect.Right, paintRect.Bottom);
    UpdateImage();
    sounds.NewGame();
    assist->GameStarted();
    DescribeBoard();
}

void TForm1::ReadInputFile()
{
    FindShiftXY();
    // The blocks get their pixels and pictures from the puzzle's lines and
    // their cells from the game, which may be one brought back part-played.
    TMap scratch;
    scratch.Clear();
    LoadPuzzle(game->Lines(), dragContext, *board, scratch);
    for (const TPiece& piece : game->Position().Pieces()) {
        if (TBlock* block = BlockOf(piece.Letter())) {
            block->Col = piece.Col;
            block->Row = piece.Row;
            block->UpdatePosition();
        }
    }
}

TBlock* TForm1::BlockOf(char letter) const
{
    if (!board) {
        return nullptr;
    }
    for (const auto& block : board->Blocks) {
        if (block->Letter() == letter) {
            return block.get();
        }
    }
    return nullptr;
}

void TForm1::ComboBox1Change()
{
    game->Select(ComboBox1->currentIndex() + 1);
    GiveFocusToBoard();
}

void TForm1::GiveFocusToBoard()
{
    PaintBox1->setFocus(Qt::OtherFocusReason);
    // A popup list closing, or a dialog's window going away, hands the focus
    // back to whatever had it before once control returns to the event loop.
    QTimer::singleShot(0, PaintBox1, [box = PaintBox1] { box->setFocus(Qt::OtherFocusReason); });
}

void TForm1::btResetClick()
{
    game->Reset();
}

void TForm1::GameChanged(const TGame&, const TGameChange& change)
{
    switch (change.Event) {
    case TGameEvent::Moved:
    case TGameEvent::Undone:
    case TGameEvent::Redone:
        if (TBlock* block = BlockOf(change.Move.Letter)) {
            const TPiece* piece = game->Position().Find(change.Move.Letter);
            block->Col = piece->Col;
            block->Row = piece->Row;
            ShowSettled(*block);
        }
        // Everything about the move is in place before its sound plays:
        // input handled while the sound plays sees the position after it.
        assist->MoveMade();
        ShowMoves();
        sounds.Move();
        break;
    case TGameEvent::Won:
        WinGame();
        break;
    case TGameEvent::Reset:
        init();
        // After the fresh board is on the screen.
        sounds.Reset();
        break;
    case TGameEvent::Selected:
        init();
        break;
    case TGameEvent::Refused:
        break;
    }
    DescribeBoard();
    Announce(change);
}

namespace {

QString DirectionWord(char direction)
{
    switch (direction) {
    case 'L': return TForm1::tr("left");
    case 'R': return TForm1::tr("right");
    case 'U': return TForm1::tr("up");
    default: return TForm1::tr("down");
    }
}

} // namespace

void TForm1::Announce(const TGameChange& change)
{
    const TMove& move = change.Move;
    switch (change.Event) {
    case TGameEvent::Moved:
    case TGameEvent::Redone:
    case TGameEvent::Undone: {
        const TMove shown = change.Event == TGameEvent::Undone ? Reverse(move) : move;
        PaintBox1->Announce(tr("Block %1 moved %2 by %3. Moves: %4")
                                .arg(QChar(shown.Letter))
                                .arg(DirectionWord(shown.Direction))
                                .arg(shown.Distance)
                                .arg(movedSteps()));
        break;
    }
    case TGameEvent::Won:
        PaintBox1->Announce(tr("Puzzle Solved! Moves: %1").arg(movedSteps()));
        break;
    case TGameEvent::Reset:
    case TGameEvent::Selected:
        PaintBox1->Announce(tr("Puzzle %1 from the start").arg(gameLevel()));
        break;
    case TGameEvent::Refused:
        if (move.Letter != 0 && move.Direction != '?') {
            AnnounceRefused(move.Letter, move.Direction);
        }
        break;
    }
}

void TForm1::AnnounceRefused(char letter, char direction)
{
    PaintBox1->Announce(tr("Block %1 cannot move %2").arg(QChar(letter)).arg(DirectionWord(direction)));
}

void TForm1::DescribeBoard()
{
    if (!board || !assist) {
        return;
    }
    const TKeyboardPlay& keys = assist->Keyboard();
    const TBlock* carried = keys.Carrying() ? BlockOf(keys.CarriedLetter()) : nullptr;
    const auto blockName = [](const TBlock& block) {
        // Board columns and rows from 1; the map has four cells of margin.
        return tr("block %1, %2 by %3, column %4, row %5")
            .arg(QChar(block.Letter()))
            .arg(block.CellsWide)
            .arg(block.CellsHigh)
            .arg(block.Col - 3)
            .arg(block.Row - 3);
    };
    const auto rectOf = [](const TBlock& block) {
        return QRect(block.Left, block.Top, block.Right - block.Left, block.Bottom - block.Top);
    };
    std::vector<TBoardItem> items;
    for (const auto& block : board->Blocks) {
        items.push_back({QAccessible::Graphic, blockName(*block), rectOf(*block), block.get() == carried});
    }
    // A won game takes no more moves: no cursor.
    if (keys.Shown() && !solved()) {
        items.push_back({QAccessible::Cursor,
                         tr("cursor, column %1, row %2").arg(keys.Column() + 1).arg(keys.Row() + 1), keys.Outline(),
                         false});
    }
    if (carried != nullptr) {
        items.push_back({QAccessible::Graphic, tr("picked up: %1").arg(blockName(*carried)), rectOf(*carried), true});
    }
    PaintBox1->SetItems(std::move(items));
}

void TForm1::ShowSettled(TBlock& block)
{
    // Erase the block where it is drawn now (where the drag left it, or its
    // old cell), then draw it on its cell.
    block.PrevRect = {block.Left, block.Top, block.Right + 1, block.Bottom + 1};
    block.UpdatePosition();
    if (!assist->RedrawIfOverlaid()) {
        renderer->ShowSettledBlock(block, options.blockStyle);
    }
}

void TForm1::WinGame()
{
    StatusBar1->SetPanelText(2, tr("Puzzle Solved!"));
    ShowMoves();
    // The status bar shows the result before the sound and the dialog. It is
    // painted directly: running the event loop here would also hand over the
    // player's waiting clicks, and a Reset among them would leave the dialog
    // with the count of a new game.
    StatusBar1->repaint();
    sounds.Win();
    // A record must be the player's own: no dialog after a hint or the solution.
    if (assist->RecordWin()) {
        popupWinMessage();
    }
}

void TForm1::FormDestroy()
{
    drag.Reset();
    if (game) {
        game->RemoveListener(*this);
    }
    board.reset();
    sounds.Clear();
}

void TForm1::ShowMoves()
{
    StatusBar1->SetPanelText(1, tr("Moves: %1").arg(movedSteps()));
}

void TForm1::popupWinMessage()
{
    ::popupWinMessage(this, *this);
    GiveFocusToBoard();
}

void TForm1::btConfigClick()
{
    {
        TConfigForm form(this, options);
        form.exec();
    }
    GiveFocusToBoard();
    // Whichever way the dialog closed, the board is redrawn with the options
    // as they are now.
    UpdateImage();
}

void TForm1::btAboutClick()
{
    ShowAboutBox(this, [this] { btInternetClick(nullptr); });
    GiveFocusToBoard();
}

void TForm1::btInternetClick(QObject*)
{
    // Looked up at the first click, not at start-up: nothing the first frame
    // does not need may delay it.
    if (!browserLookedUp) {
        defaultBrowser = getDefaultBrowser();
        browserLookedUp = true;
    }
    OpenRecordsPage(this, defaultBrowser);
    GiveFocusToBoard();
}

void TForm1::ReadConfigOptionsFromFile()
{
    // After an error the defaults are in place and start-up goes on.
    ::ReadConfigOptionsFromFile(options, this);
}

bool TForm1::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        // The release of a drag in progress will not reach us any more.
        CancelDrag();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shownOnce) {
        shownOnce = true;
        PaintBox1->setFocus();
        // The window manager reports its frame only after the window is mapped.
        QTimer::singleShot(0, this, [this] { FitOuterSize(); });
    }
}

void TForm1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    FitOuterSize();
}

void TForm1::FitOuterSize()
{
    // The start-up size counts the frame. Without a frame the client area
    // is the whole window and the size set before showing already holds.
    if (outerSizeFitted || !shownOnce) {
        return;
    }
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) {
        return;
    }
    outerSizeFitted = true;
    PlaceOnScreen(screen(), frame);
}

void TForm1::PlaceOnScreen(const QScreen* screen, const QSize& frame)
{
    // The start-up size counts the frame; on a work area too small for it
    // (a small screen at a large scale) the window takes what there is, but
    // no less than its minimum.
    QSize outer(StartWidth, StartHeight);
    QRect workArea;
    if (screen != nullptr) {
        workArea = screen->availableGeometry();
        outer = outer.boundedTo(workArea.size());
    }
    const QSize client = (outer - frame).expandedTo(minimumSize());
    resize(client);
    if (screen != nullptr) {
        move(PlaceOnWorkArea(workArea, client + frame));
    }
}
