#pragma once
// The desktop's registration of programs and its way of opening documents and
// addresses, behind interfaces that tests can replace.

#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

class IRegistry {
public:
    virtual ~IRegistry() = default;
    // The default value of a key of the class registration (for example
    // "htmlfile\DefaultIcon"), or nothing when the key is unknown.
    virtual std::optional<QByteArray> QueryDefaultValue(const QString& key) = 0;
};

class IShell {
public:
    virtual ~IShell() = default;
    // Opens file: a desktop entry (*.desktop) is launched as the desktop
    // launches it, with parameters as the one address it opens; a program is
    // started with parameters as its command line; a document or address
    // goes to the desktop's handler. More than 32 means it worked; 32 or less
    // is the reason it did not.
    virtual int Open(QWidget* parent, const QString& file, const QString& parameters) = 0;
};

// Result codes of Open below 33.
inline constexpr int ShellFileNotFound = 2;
inline constexpr int ShellNoAssociation = 31;
inline constexpr int ShellOpened = 42;

// The desktop's registry answers "htmlfile\DefaultIcon" with the desktop entry
// of the user's web browser, as "/path/to/entry.desktop,0".
IRegistry& Registry();
IRegistry* SetRegistry(IRegistry* registry);
IShell& Shell();
IShell* SetShell(IShell* shell);
