#pragma once
// Stand-ins for the message boxes, the browser registration and the shell, and
// a way to act inside a modal window once it is up.

#include "RecordingMessages.h"
#include "platform/Messages.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

class TFakeRegistry final : public IRegistry {
public:
    std::optional<QByteArray> value;
    std::optional<QByteArray> QueryDefaultValue(const QString& key) override
    {
        return key == QStringLiteral("htmlfile\\DefaultIcon") ? value : std::nullopt;
    }
};

class TRecordingShell final : public IShell {
public:
    struct TCall {
        QString file;
        QString parameters;
        bool operator==(const TCall&) const = default;
    };
    std::vector<TCall> calls;
    int result = ShellOpened;
    int Open(QWidget*, const QString& file, const QString& parameters) override
    {
        calls.push_back({file, parameters});
        return result;
    }
};

// Runs the action once a modal window of type T is up, from the event loop of
// that window's exec().
template <typename T>
void WhenModal(std::function<void(T&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            action(*window);
        }
    });
    poll->start();
}
