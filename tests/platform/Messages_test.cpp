#include "platform/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

// A server's reason phrase reaches these boxes as it came; shown as rich text
// it could style itself and offer a link that opens a page of its choosing.
TEST(Messages, BoxesShowTextAsItIsWithoutMarkupOrLinksUnderTheGamesName)
{
    const QString texts[] = {
        "Cannot connect server. 503 <b>..</b><a href='http://example.invalid/'>Click</a>",
        "<html><body><h1>Big</h1></body></html>",
        "a &amp; b <br> c",
    };
    for (const bool error : {false, true}) {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            QString shown;
            Qt::TextFormat format = Qt::AutoText;
            Qt::TextFormat labelFormat = Qt::AutoText;
            bool sawBox = false;
            QString caption;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                sawBox = true;
                caption = box->windowTitle();
                format = box->textFormat();
                for (const QLabel* label : box->findChildren<QLabel*>()) {
                    if (label->text() == text) {
                        shown = label->text();
                        // Qt's box lets its label open links; only plain text keeps them from existing.
                        labelFormat = label->textFormat();
                    }
                }
                box->button(QMessageBox::Ok)->click();
            });
            if (error) {
                Messages().ShowError(nullptr, text);
            } else {
                Messages().ShowMessage(nullptr, text);
            }
            EXPECT_TRUE(sawBox);
            // The game's name, whatever identity the application carries.
            EXPECT_EQ(caption, "Morvask");
            EXPECT_EQ(format, Qt::PlainText);
            EXPECT_EQ(shown, text);
            EXPECT_EQ(labelFormat, Qt::PlainText);
        }
    }
}
