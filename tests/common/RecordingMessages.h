#pragma once
// Records the message boxes instead of showing them, for the life of the object.

#include "ScopedService.h"
#include "platform/Messages.h"

#include <QStringList>

class TRecordingMessages final : public IMessages {
public:
    TRecordingMessages() = default;
    TRecordingMessages(const TRecordingMessages&) = delete;
    TRecordingMessages& operator=(const TRecordingMessages&) = delete;

    void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }

    QStringList messages;
    QStringList errors;

private:
    TScopedService<SetMessages> inUse{*this};
};
