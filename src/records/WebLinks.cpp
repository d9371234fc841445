#include "records/WebLinks.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Messages.h"
#include "platform/Shell.h"
#include "records/RecordsSite.h"

QString getDefaultBrowser()
{
    const std::optional<QByteArray> value = Registry().QueryDefaultValue(QStringLiteral("htmlfile\\DefaultIcon"));
    // The value is an icon location, "program,index", read into a fixed buffer;
    // one that does not fit, terminator included, cannot be read at all.
    std::array<char, 256> buffer{};
    if (!value || value->size() + 1 > static_cast<qsizetype>(buffer.size())) {
        return {};
    }
    std::copy(value->cbegin(), value->cend(), buffer.begin());
    if (char* comma = std::strchr(buffer.data(), ','); comma != nullptr) {
        *comma = '\0';
    }
    return QString::fromLocal8Bit(buffer.data(), static_cast<qsizetype>(std::strlen(buffer.data())));
}

void OpenRecordsPage(QWidget* parent, const QString& defaultBrowser)
{
    const QString address = QString::fromLatin1(recordsSiteBase);
    if (!defaultBrowser.isEmpty() && Shell().Open(parent, defaultBrowser, address) > 32) {
        return;
    }
    if (Shell().Open(parent, address, QString()) <= 32) {
        // Nothing here opens web pages: the address is all the player can
        // take to a browser elsewhere.
        Messages().ShowMessage(parent,
                               QStringLiteral("No web browser could open the records page. Its address is:\n\n%1")
                                   .arg(address));
    }
}
