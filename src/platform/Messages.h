#pragma once
// Message boxes of the program, behind an interface so that tests can see
// what would have been shown.

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

class IMessages {
public:
    virtual ~IMessages() = default;
    // A modal box with the text, an OK button, no icon, captioned "Morvask".
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // The application's general error box: stop icon, OK, captioned "Morvask".
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The service in use; the real message boxes unless a test put another in place.
IMessages& Messages();
// Replaces the service (nullptr puts the real one back). Returns the previous one.
IMessages* SetMessages(IMessages* messages);

// The box the real service shows. Its text is always plain: texts that came
// from outside (a server's reason phrase) must never be read as markup or
// offer links.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, bool error, const QString& text);
