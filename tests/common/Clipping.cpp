/*
 * Walks a shown window's visible child widgets and reports each text that needs more room than its
 * control gives it, comparing what the font measures with the rectangle the style lays that text
 * in. FindClippedText picks the room by control kind: a label's contents minus its margin, a tool
 * button's rect minus its frame, a button's contents sub-element, or a group box title cut to the
 * box. Check then appends any overflow to the shared result vector. CheckPaintedText measures ink
 * for self-painted text, Describe formats the results, and VisibleTexts collects texts for
 * translation checks.
 */
#include "Clipping.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace {

QString Name(const QWidget& widget)
{
    // For a QLabel named title this gives "QLabel title"; an empty object name leaves a trailing
    // space.
    return QString::fromLatin1(widget.metaObject()->className()) + u' ' + widget.objectName();
}

void Check(std::vector<TClippedText>& found, const QWidget& widget, const QString& text, const QRect& room,
           int flags)
{
    // An empty text is never reported, even in a room of zero size.
    if (text.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(widget.font());
    // Measured in a tall box of the room's width, so that a wrapped text
    // shows the height it needs and a word too long for a line its width.
    const QRect measureIn(room.topLeft(), QSize(room.width(), 100000));
    const QSize needed = metrics.boundingRect(measureIn, flags, text).size();
    // Either dimension is enough: needed 120 x 16 in a room of 100 x 20 is reported.
    if (needed.width() > room.width() || needed.height() > room.height()) {
        found.push_back({Name(widget), text, needed, room.size()});
    }
}

QRect LabelRoom(const QLabel& label)
{
    const int margin = label.margin();
    // The margin comes off every side, so margin 4 on a contents width of 100 leaves 92.
    return label.contentsRect().adjusted(margin, margin, -margin, -margin);
}

void CheckButton(std::vector<TClippedText>& found, const QAbstractButton& button)
{
    // With this flag "&Open" is measured without its ampersand.
    const int mnemonic = Qt::TextShowMnemonic;
    if (const auto* tool = qobject_cast<const QToolButton*>(&button)) {
        QStyleOptionToolButton option;
        option.initFrom(tool);
        option.text = tool->text();
        // The style draws the label inside the button's frame.
        const int frame = tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, tool);
        Check(found, button, button.text(), tool->rect().adjusted(frame, frame, -frame, -frame),
              Qt::AlignCenter | mnemonic);
        return;
    }
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // Radio buttons and check boxes ask for their own contents sub-element; every other non-tool
    // button uses the push button's.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    }
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    Check(found, button, button.text(), room, Qt::AlignLeft | Qt::AlignVCenter | mnemonic);
}

void CheckGroupTitle(std::vector<TClippedText>& found, const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    // Both sub-controls are set so the style computes the label rectangle as it would for drawing.
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    // The style sizes the title's rectangle to the text; what is cut off is
    // the part beyond the box.
    const QRect room = label.intersected(box.rect());
    Check(found, box, box.title(), room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic);
}

} // namespace

std::vector<TClippedText> FindClippedText(const QWidget& window)
{
    std::vector<TClippedText> found;
    // findChildren is recursive, so nested controls are checked too; isVisibleTo skips those
    // hidden at any level below the window.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) {
            continue;
        }
        const QWidget* parent = widget->parentWidget();
        // geometry is in the parent's coordinates, hence the comparison with rect(). A child at x
        // 90 and 20 wide in a parent 100 wide is reported, with an empty text.
        if (parent != nullptr && !parent->rect().contains(widget->geometry())) {
            found.push_back({Name(*widget) + QStringLiteral(" (outside its parent)"), QString(),
                             widget->geometry().size(), parent->size()});
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // Pixmap and rich-text labels are skipped, because plain font metrics do not measure
            // what they show.
            if (label->pixmap().isNull() && label->textFormat() != Qt::RichText) {
                // The flags follow the label's own alignment and wrapping. An ampersand is taken
                // as a mnemonic only when a buddy is set, matching when the label hides it.
                const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0)
                                | (label->buddy() != nullptr ? Qt::TextShowMnemonic : 0);
                Check(found, *label, label->text(), LabelRoom(*label), flags);
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            CheckButton(found, *button);
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            CheckGroupTitle(found, *box);
        }
    }
    return found;
}

std::vector<TClippedText> CheckPaintedText(const QString& where, const QFont& font, const QString& text,
                                           const QRect& room)
{
    std::vector<TClippedText> found;
    // The tight rectangle measures only the ink, not the line height.
    const QSize needed = QFontMetrics(font).tightBoundingRect(text).size();
    if (needed.width() > room.width() || needed.height() > room.height()) {
        found.push_back({where, text, needed, room.size()});
    }
    return found;
}

QString Describe(const std::vector<TClippedText>& clipped)
{
    QString lines;
    for (const TClippedText& c : clipped) {
        // The two-argument arg fills %1 and %2 at once, giving for example: QPushButton ok "OK":
        // needs 40 x 16, has 30 x 16.
        lines += QStringLiteral("%1 \"%2\": needs %3 x %4, has %5 x %6\n")
                     .arg(c.where, c.text)
                     .arg(c.needed.width())
                     .arg(c.needed.height())
                     .arg(c.room.width())
                     .arg(c.room.height());
    }
    return lines;
}

QStringList VisibleTexts(const QWidget& window)
{
    QStringList texts{window.windowTitle()};
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) {
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts << label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            texts << box->title();
        }
        // Tooltips are collected from every visible widget, whatever its kind.
        if (!widget->toolTip().isEmpty()) {
            texts << widget->toolTip();
        }
    }
    // This drops both null and empty texts, such as an untitled window or a button without text.
    texts.removeAll(QString());
    return texts;
}
