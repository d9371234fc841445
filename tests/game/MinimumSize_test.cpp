// However small the player makes the main window, every control and the whole
// board area stay in view and the status bar stays below the board.

#include "GameTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {

TEST_F(GameTest, ShrinkingStopsWhereEveryControlAndTheWholeBoardAreaStillShow)
{
    const QSize requests[] = {{300, 200}, {1, 1}, {460, 700}, {700, 300}};
    for (const QSize& request : requests) {
        form->resize(request);
        const std::string context = std::to_string(request.width()) + "x" + std::to_string(request.height());
        const QRect client = form->rect();
        EXPECT_GE(form->width(), std::min(request.width(), form->minimumWidth())) << context;
        const QWidget* controls[] = {form->Label1, form->ComboBox1, form->btReset, form->btConfig,
                                     form->btAbout, form->btInternet, form->PaintBox1, form->StatusBar1};
        for (const QWidget* control : controls) {
            EXPECT_TRUE(client.contains(control->geometry()))
                << context << ": " << control->metaObject()->className() << " at " << control->x() << ","
                << control->y() << " " << control->width() << "x" << control->height() << " in a " << form->width()
                << "x" << form->height() << " window";
        }
        EXPECT_GE(form->StatusBar1->y(), form->PaintBox1->geometry().bottom() + 1) << context;
    }
}

} // namespace
