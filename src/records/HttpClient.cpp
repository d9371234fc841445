#include "records/HttpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostInfo>
#include <QIODevice>
#include <QRegularExpression>

namespace {

const QString cantResolve = QStringLiteral("can't resolve hostname to IP address");

QString SocketFailure(int code)
{
    return SocketErrorText(code) + QStringLiteral(" (Error #") + QString::number(code) + QStringLiteral(")");
}

// Only the plain a.b.c.d form skips the look-up; anything else goes to the resolver.
bool ParseDottedIPv4(const QString& host, QHostAddress& address)
{
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return dotted.match(host).hasMatch() && address.setAddress(host)
           && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// The path as it goes into the request line. A location may hold blanks or
// control characters (a lone carriage return ends a header line without the
// line feed); sent as they are, they would split the line or smuggle in a
// header of the server's choosing. They go as %XX; every other byte as it is.
QByteArray RequestPath(const QString& path)
{
    QByteArray out;
    for (const char c : path.toLatin1()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            out += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

THttpClient::THttpClient(QObject* parent) : QObject(parent)
{
    watchdog.setSingleShot(true);
    watchdog.setTimerType(Qt::PreciseTimer);
    connect(&watchdog, &QTimer::timeout, this, &THttpClient::OnTimeout);
    connect(&socket, &TSocket::Connected, this, &THttpClient::OnConnected);
    connect(&socket, &TSocket::DataSent, this, &THttpClient::SendNextChunk);
    connect(&socket, &TSocket::DataAvailable, this, &THttpClient::OnDataAvailable);
    connect(&socket, &TSocket::Closed, this, &THttpClient::OnClosed);
}

void THttpClient::PostAndWait()
{
    if (state != THttpState::Ready) {
        throw EHttpError(QStringLiteral("HTTP component is busy"));
    }
    if (sendStream == nullptr) {
        throw EHttpError(QStringLiteral("HTTP component has nothing to post"));
    }
    state = THttpState::NotConnected;
    method = TMethod::Post;
    ResetRequestValues();
    connectionFailed = false;
    pendingError.clear();
    relocations = 0;
    location = SplitTarget(URL);
    SetTarget(location);
    StartLookup();

    // Every change of state happens in an event handler, so waiting for the
    // next event and looking again never misses the end.
    while (state != THttpState::Ready) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!pendingError.isEmpty()) {
        const QString message = pendingError;
        pendingError.clear();
        throw EHttpError(message);
    }
}

void THttpClient::ResetRequestValues()
{
    rcvdHeader.clear();
    statusCode = 0;
    contentLength = -1;
    contentType.clear();
    rcvdCount = 0;
    locationChange = false;
    receiveBuffer.clear();
    sendDone = false;
}

THttpClient::TTarget THttpClient::SplitTarget(const QString& address)
{
    TTarget target;
    QString rest = address;
    const qsizetype schemeEnd = rest.indexOf(QStringLiteral("://"));
    if (schemeEnd >= 0) {
        rest = rest.mid(schemeEnd + 3);
    }
    qsizetype pathStart = -1;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'/' || rest[i] == u'?') {
            pathStart = i;
            break;
        }
    }
    QString hostPort = pathStart < 0 ? rest : rest.left(pathStart);
    target.path = pathStart < 0 ? QStringLiteral("/") : rest.mid(pathStart);
    const qsizetype at = hostPort.lastIndexOf(u'@');
    if (at >= 0) {
        hostPort = hostPort.mid(at + 1);
    }
    const qsizetype colon = hostPort.lastIndexOf(u':');
    target.host = colon < 0 ? hostPort : hostPort.left(colon);
    target.port = colon < 0 ? QString() : hostPort.mid(colon + 1);
    if (target.port.isEmpty()) {
        target.port = QStringLiteral("80");
    }
    return target;
}

void THttpClient::SetTarget(const TTarget& target)
{
    host = target.host;
    port = target.port;
    path = target.path;
}

void THttpClient::StartLookup()
{
    state = THttpState::DnsLookup;
    Progress();
    if (host.isEmpty()) {
        Fail(cantResolve);
        return;
    }
    QHostAddress address;
    if (ParseDottedIPv4(host, address)) {
        state = THttpState::DnsLookupDone;
        StartConnect(address);
        return;
    }
    lookupId = QHostInfo::lookupHost(host, this, &THttpClient::OnLookupDone);
}

void THttpClient::OnLookupDone(const QHostInfo& info)
{
    // An answer to a look-up given up on (time limit, aborting) is of no interest.
    if (info.lookupId() != lookupId || state != THttpState::DnsLookup) {
        return;
    }
    lookupId = -1;
    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        Fail(cantResolve);
        return;
    }
    // The socket binds to an IPv4 local address, so an IPv4 answer comes first.
    QHostAddress chosen = addresses.first();
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = address;
            break;
        }
    }
    state = THttpState::DnsLookupDone;
    StartConnect(chosen);
}

void THttpClient::StartConnect(const QHostAddress& address)
{
    Progress();
    bool portOk = false;
    const quint16 portNumber = port.toUShort(&portOk);
    QHostAddress local;
    if (!local.setAddress(LocalAddr)) {
        local = QHostAddress(QHostAddress::AnyIPv4);
    }
    const int error = portOk ? socket.Connect(local, address, portNumber) : 10022;
    if (error != 0) {
        Fail(QStringLiteral("can't connect: ") + SocketFailure(error));
    }
}

void THttpClient::OnConnected(int error)
{
    if (state != THttpState::DnsLookupDone) {
        return;
    }
    if (error != 0) {
        Fail(SocketFailure(error));
        return;
    }
    Progress();
    state = THttpState::Connected;
    state = THttpState::WaitingHeader;
    SendRequestHeader();
}

void THttpClient::SendRequestHeader()
{
    const bool post = method == TMethod::Post;
    QByteArray header = (post ? "POST " : "GET ") + RequestPath(path) + " HTTP/1.0\r\n";
    if (!Accept.isEmpty()) {
        header += "Accept: " + Accept.toLatin1() + "\r\n";
    }
    if (post && !ContentTypePost.isEmpty()) {
        header += "Content-Type: " + ContentTypePost.toLatin1() + "\r\n";
    }
    if (!Agent.isEmpty()) {
        header += "User-Agent: " + Agent.toLatin1() + "\r\n";
    }
    header += "Host: " + host.toLatin1() + "\r\n";
    if (post) {
        header += "Content-Length: " + QByteArray::number(sendStream->size() - sendStream->pos()) + "\r\n";
    }
    header += "\r\n";
    sendDone = !post;
    socket.Send(header);
}

void THttpClient::SendNextChunk()
{
    if (sendDone || state == THttpState::Ready) {
        return;
    }
    Progress();
    const QByteArray chunk = sendStream->read(SendBufferSize);
    if (chunk.isEmpty()) {
        sendDone = true;
        return;
    }
    socket.Send(chunk);
}

void THttpClient::OnDataAvailable()
{
    const QByteArray data = socket.Receive();
    if (state != THttpState::WaitingHeader && state != THttpState::WaitingBody) {
        return;
    }
    Progress();
    receiveBuffer.append(data);
    ProcessReceived();
}

void THttpClient::ProcessReceived()
{
    while (!receiveBuffer.isEmpty()) {
        if (state == THttpState::WaitingBody) {
            HandleBody(receiveBuffer.size());
            receiveBuffer.clear();
            return;
        }
        if (state != THttpState::WaitingHeader) {
            receiveBuffer.clear();
            return;
        }
        if (receiveBuffer.left(6).toUpper() == "<HTML>") {
            // A bare page without any header: this line and all after it are body.
            if (contentType.isEmpty()) {
                contentType = QStringLiteral("text/html");
            }
            state = THttpState::WaitingBody;
            continue;
        }
        const qsizetype lineFeed = receiveBuffer.indexOf('\n');
        const qsizetype held = lineFeed < 0 ? receiveBuffer.size() : lineFeed + 1;
        if (held > ReceiveBufferSize || (lineFeed < 0 && held == ReceiveBufferSize)) {
            Raise(QStringLiteral("HTTP line too long"));
            return;
        }
        if (lineFeed < 0) {
            return;
        }
        QByteArray line = receiveBuffer.left(lineFeed);
        receiveBuffer.remove(0, lineFeed + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        HandleHeaderLine(line);
    }
}

void THttpClient::HandleHeaderLine(const QByteArray& line)
{
    if (line.isEmpty()) {
        HandleEndOfHeader();
        return;
    }
    const QString text = QString::fromLatin1(line);
    rcvdHeader.append(text);
    if (line.startsWith("HTTP/1.0") || line.startsWith("HTTP/1.1")) {
        const std::int32_t code = ToInteger(line.mid(9, 3));
        if (pendingError.isEmpty()) {
            statusCode = code;
            reasonPhrase = text.mid(13);
        }
        return;
    }
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        return;
    }
    const QString name = text.left(colon).toLower();
    qsizetype valueStart = colon + 1;
    while (valueStart < text.size() && text[valueStart] == u' ') {
        ++valueStart;
    }
    const QString value = text.mid(valueStart);
    if (name == QLatin1String("location")) {
        SetLocation(value);
    } else if (name == QLatin1String("content-length")) {
        contentLength = ToInteger(value.trimmed().toLatin1());
    } else if (name == QLatin1String("content-type")) {
        contentType = value.toLower();
    }
}

void THttpClient::HandleEndOfHeader()
{
    if (locationChange) {
        socket.Close();
        state = THttpState::NotConnected;
        // Started from the event loop, so the socket is out of its own handler
        // before it is opened again.
        QTimer::singleShot(0, this, &THttpClient::Relocate);
        return;
    }
    if (contentLength == 0) {
        Complete();
        return;
    }
    state = THttpState::WaitingBody;
    HandleBody(receiveBuffer.size());
    receiveBuffer.clear();
    if (statusCode >= 400) {
        Complete();
    }
}

void THttpClient::HandleBody(qsizetype count)
{
    rcvdCount += count;
}

void THttpClient::SetLocation(const QString& value)
{
    locationChange = true;
    if (value.startsWith(u'/')) {
        location = TTarget{host, port, value};
    } else if (value.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)) {
        location = SplitTarget(value);
    } else {
        QString base = path;
        const qsizetype query = base.indexOf(u'?');
        if (query >= 0) {
            base = base.left(query);
        }
        const qsizetype cut = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u':'));
        // Put straight into the path: glued to the address, a value such as
        // "@host/" after a path without '/' would name another server.
        location = TTarget{host, port, base.left(cut + 1) + value};
    }
}

void THttpClient::OnClosed()
{
    if (state == THttpState::WaitingHeader && locationChange) {
        state = THttpState::NotConnected;
        QTimer::singleShot(0, this, &THttpClient::Relocate);
        return;
    }
    if (state == THttpState::WaitingHeader || state == THttpState::WaitingBody || state == THttpState::Connected) {
        Complete();
    }
}

void THttpClient::Relocate()
{
    if (state != THttpState::NotConnected) {
        return;
    }
    if (++relocations > MaxRelocations) {
        Fail(QStringLiteral("Too many relocations"));
        return;
    }
    ResetRequestValues();
    method = TMethod::Get;
    SetTarget(location);
    StartLookup();
}

void THttpClient::Complete()
{
    socket.Close();
    watchdog.stop();
    receiveBuffer.clear();
    state = THttpState::Ready;
}

void THttpClient::Fail(const QString& reason)
{
    socket.Close();
    watchdog.stop();
    receiveBuffer.clear();
    lookupId = -1;
    statusCode = 404;
    reasonPhrase = reason;
    connectionFailed = true;
    state = THttpState::Ready;
}

void THttpClient::Raise(const QString& message)
{
    // Thrown from PostAndWait once the event handler is left.
    if (pendingError.isEmpty()) {
        pendingError = message;
    }
    Complete();
}

void THttpClient::Progress()
{
    watchdog.start(TimeoutMs);
}

void THttpClient::OnTimeout()
{
    if (state == THttpState::Ready) {
        return;
    }
    if (lookupId >= 0) {
        QHostInfo::abortHostLookup(lookupId);
    }
    Fail(SocketFailure(10060));
}

std::int32_t THttpClient::ToInteger(const QByteArray& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d+$"));
    bool ok = decimal.match(QString::fromLatin1(text)).hasMatch();
    const int value = ok ? text.toInt(&ok, 10) : 0;
    if (!ok) {
        Raise(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(text)));
        return 0;
    }
    return value;
}
