#include "platform/Messages.h"
#include "platform/Replaceable.h"

#include <QApplication>
#include <QMessageBox>

namespace {

class TQtMessages final : public IMessages {
public:
    void ShowMessage(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
        box.exec();
    }
    void ShowError(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, parent);
        box.exec();
    }
};

TQtMessages realMessages;
TReplaceable<IMessages> messagesService(realMessages);

} // namespace

IMessages& Messages()
{
    return messagesService.Get();
}

IMessages* SetMessages(IMessages* messages)
{
    return messagesService.Set(messages);
}
