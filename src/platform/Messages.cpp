#include "platform/Messages.h"
#include "platform/Replaceable.h"

#include <QMessageBox>

namespace {

class TQtMessages final : public IMessages {
public:
    void ShowMessage(QWidget* parent, const QString& text) override { MakeMessageBox(parent, false, text)->exec(); }
    void ShowError(QWidget* parent, const QString& text) override { MakeMessageBox(parent, true, text)->exec(); }
};

TQtMessages realMessages;
TReplaceable<IMessages> messagesService(realMessages);

} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, bool error, const QString& text)
{
    // The application's name is the desktop entry's ID, not a caption.
    auto box = std::make_unique<QMessageBox>(error ? QMessageBox::Critical : QMessageBox::NoIcon,
                                             QStringLiteral("Morvask"), QString(), QMessageBox::Ok, parent);
    // Set before the text: with the default format Qt guesses from the text itself.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    return box;
}

IMessages& Messages()
{
    return messagesService.Get();
}

IMessages* SetMessages(IMessages* messages)
{
    return messagesService.Set(messages);
}
