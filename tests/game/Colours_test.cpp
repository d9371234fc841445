// Every text of the windows reads on what it is drawn on, under a light and a
// dark palette: the fixed backgrounds keep dark text whatever the desktop's
// scheme, and the themed controls keep the scheme's own pairs.

#include "GameTestSupport.h"
#include "ScopedService.h"
#include "RecordingMessages.h"
#include "about/About.h"
#include "platform/Colours.h"
#include "records/WinMsg.h"
#include "settings/Config.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <memory>

namespace {

QPalette LightPalette()
{
    // The style is created only to read its palette, and the unique_ptr deletes it on return.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return fusion->standardPalette();
}

QPalette DarkPalette()
{
    // Starts from a default palette and sets each role the windows use for text and backgrounds.
    // The three Disabled lines also cover greyed-out text.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(49, 54, 59));
    dark.setColor(QPalette::WindowText, QColor(239, 240, 241));
    dark.setColor(QPalette::Base, QColor(35, 38, 41));
    dark.setColor(QPalette::AlternateBase, QColor(44, 49, 54));
    dark.setColor(QPalette::Text, QColor(239, 240, 241));
    dark.setColor(QPalette::Button, QColor(49, 54, 59));
    dark.setColor(QPalette::ButtonText, QColor(239, 240, 241));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    dark.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    dark.setColor(QPalette::ToolTipText, QColor(239, 240, 241));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(161, 169, 177));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(161, 169, 177));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(161, 169, 177));
    return dark;
}

// The colour behind a widget whose own background is not filled: that of the
// nearest ancestor that paints one.
QColor BackgroundBehind(const QWidget* widget)
{
    // The widget itself is checked first, then each parent in turn up to the first that fills its
    // background or is a window.
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->autoFillBackground() || widget->isWindow()) {
            return widget->palette().color(QPalette::Window);
        }
    }
    // Reached only when no widget in the chain qualifies, for example when a null pointer is
    // passed.
    return Qt::white;
}

QString Describe(const QWidget* widget)
{
    // Labels, buttons and group boxes show their text or title; other widgets show only their
    // class name in the failure message.
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        text = group->title();
    }
    return QString("%1 \"%2\"").arg(widget->metaObject()->className(), text);
}

// The text each widget shows and the colours it is drawn in; failures name
// the window, the widget and the two colours.
void ExpectReadable(const QWidget& window, const std::string& context)
{
    // Counts the text and background pairs actually compared.
    int checked = 0;
    for (const QWidget* widget : window.findChildren<const QWidget*>()) {
        bool showsText = false;
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            showsText = !label->text().isEmpty();
        } else if (const auto* tool = qobject_cast<const QToolButton*>(widget)) {
            // A tool button's text counts unless the button has an icon and is set to show the
            // icon only.
            showsText = !tool->text().isEmpty()
                        && (tool->icon().isNull() || tool->toolButtonStyle() != Qt::ToolButtonIconOnly);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            showsText = !button->text().isEmpty();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            showsText = !group->title().isEmpty();
        } else {
            // Line edits and combo boxes are checked even when empty, because they show whatever
            // is typed or chosen.
            showsText = qobject_cast<const QLineEdit*>(widget) != nullptr
                        || qobject_cast<const QComboBox*>(widget) != nullptr;
        }
        if (!showsText) {
            continue;
        }
        const QPalette& colours = widget->palette();
        QList<std::pair<QColor, QColor>> pairs;
        if (qobject_cast<const QComboBox*>(widget) != nullptr) {
            // The closed list is drawn as a button, its items as a list.
            pairs << std::pair(colours.color(QPalette::ButtonText), colours.color(QPalette::Button))
                  << std::pair(colours.color(QPalette::Text), colours.color(QPalette::Base));
        } else {
            const QColor text = colours.color(widget->foregroundRole());
            // An unfilled widget with a Window background paints nothing behind its text, so the
            // colour comes from the ancestor that does paint.
            if (widget->backgroundRole() == QPalette::Window && !widget->autoFillBackground()) {
                pairs << std::pair(text, BackgroundBehind(widget));
            } else {
                pairs << std::pair(text, colours.color(widget->backgroundRole()));
            }
            // A flat button shows what is behind it until the pointer is over it.
            if (const auto* tool = qobject_cast<const QToolButton*>(widget); tool != nullptr && tool->autoRaise()) {
                // Adds a second pair against the parent's background, which is what shows when the
                // pointer is not over the button.
                pairs << std::pair(text, BackgroundBehind(widget->parentWidget()));
            }
        }
        for (const auto& [text, background] : pairs) {
            ++checked;
            EXPECT_GE(ContrastRatio(text, background), ReadableContrast)
                << context << ": " << window.metaObject()->className() << " " << Describe(widget).toStdString() << " "
                << text.name().toStdString() << " on " << background.name().toStdString();
        }
    }
    // Fails a window with no text found, instead of letting it pass without checking anything.
    EXPECT_GT(checked, 0) << context << ": no text found in " << window.metaObject()->className();
}

// Fusion with the given palette for the life of the object; the previous
// style and palette come back afterwards.
class TScheme {
public:
    // The initializers save the current style name and palette before the body replaces them.
    explicit TScheme(const QPalette& palette)
        : styleName(QApplication::style()->name()), previous(QApplication::palette())
    {
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(palette);
    }
    ~TScheme()
    {
        // A new style is created from the saved name, because Fusion replaced the earlier style
        // object.
        QApplication::setStyle(QStyleFactory::create(styleName));
        QApplication::setPalette(previous);
    }
    // Copying is disabled so the earlier style and palette are restored only once.
    TScheme(const TScheme&) = delete;
    TScheme& operator=(const TScheme&) = delete;

private:
    QString styleName;
    QPalette previous;
};

class ColoursTest : public ::testing::Test {
protected:
    TTempWorkingDir workingDir;
    TRecordingMessages messages;
    TRecordingSound sound;
    // Declared after sound, so it is built from it and destroyed before it.
    TScopedService<SetSound> useSound{sound};
};

TEST_F(ColoursTest, EveryWindowReadsUnderALightAndADarkPalette)
{
    const std::pair<std::string, QPalette> schemes[] = {
        {"light", LightPalette()},
        {"dark", DarkPalette()},
    };
    for (const auto& [name, palette] : schemes) {
        // Declared inside the loop, so each scheme is undone before the next one is set.
        TScheme scheme(palette);
        // Every window is created after the scheme is set, so it starts in that palette.
        TForm1 form;
        form.show();
        ExpectReadable(form, name);
        TOptions options;
        TConfigForm config(&form, options);
        ExpectReadable(config, name);
        TWinMessage win(&form, form);
        ExpectReadable(win, name);
        TAboutBox about(&form, {});
        ExpectReadable(about, name);
    }
}

TEST_F(ColoursTest, TheMainWindowStaysReadableWhenTheDesktopTurnsDark)
{
    TScheme light(LightPalette());
    TForm1 form;
    form.show();
    // Lets the light scheme settle on the shown form before the switch.
    QApplication::processEvents();
    // Dark is applied over the running form. On exit it is destroyed first and restores light,
    // then light restores the starting style and palette.
    TScheme dark(DarkPalette());
    // Delivers the palette change to the form before its colours are read.
    QApplication::processEvents();
    ExpectReadable(form, "switched to dark");
}

} // namespace
