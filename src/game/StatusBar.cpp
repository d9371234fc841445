/*
 * Creates three sunken label panels and, on each resize, places them at left edges 0, 100 and 200,
 * with the third stretching to the bar's right edge.
 */
#include "game/StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    for (QLabel*& panel : panels) {
        panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setIndent(2);
    }
    setFocusPolicy(Qt::NoFocus);
}

void TStatusBar::SetPanelText(int panel, const QString& text)
{
    // at() throws for a panel outside 0 to 2; a negative number converts to a huge index, so it
    // throws as well.
    panels.at(static_cast<std::size_t>(panel))->setText(text);
}

QString TStatusBar::PanelText(int panel) const
{
    return panels.at(static_cast<std::size_t>(panel))->text();
}

QRect TStatusBar::PanelGeometry(int panel) const
{
    return panels.at(static_cast<std::size_t>(panel))->geometry();
}

void TStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    panels[0]->setGeometry(0, 0, 100, height());
    panels[1]->setGeometry(100, 0, 100, height());
    panels[2]->setGeometry(200, 0, std::max(width() - 200, 0), height());
}
