#include "platform/Messages.h"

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
IMessages* current = &realMessages;

} // namespace

IMessages& Messages()
{
    return *current;
}

IMessages* SetMessages(IMessages* messages)
{
    IMessages* previous = current;
    current = messages != nullptr ? messages : &realMessages;
    return previous;
}
