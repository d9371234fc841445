/*
 * Drives one POST at a time through a state machine held in state. PostAndWait splits URL and
 * starts a look-up, or parses a dotted IPv4 host directly. It then connects, sends the header and
 * the body chunk by chunk as the socket reports data sent, and feeds each received piece to the
 * response reader. The reader's step decides whether to keep reading, follow a relocation as a
 * GET, complete, or raise an error. Every ending goes through Finish, which stops the limit timer,
 * bumps serial and quits the nested loop PostAndWait waits in; late look-up answers and queued
 * relocations compare serial to see that their request is over.
 */
#include "records/HttpClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QRegularExpression>

#include "platform/HostLookup.h"

namespace {

const QString cantResolve = QStringLiteral("can't resolve hostname to IP address");

// Puts the code after its text, e.g. code 5 gives SocketErrorText(5) followed by " (Error #5)".
QString SocketFailure(int code)
{
    return SocketErrorText(code) + QStringLiteral(" (Error #") + QString::number(code) + QStringLiteral(")");
}

// Only the plain a.b.c.d form skips the look-up; anything else goes to the resolver.
bool ParseDottedIPv4(const QString& host, THostAddress& address)
{
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    if (!dotted.match(host).hasMatch()) {
        return false;
    }
    address = THostAddress(host);
    return address.Family() == THostAddress::TFamily::IPv4;
}

// The path as it goes into the request line. A location may hold blanks or
// control characters (a lone carriage return ends a header line without the
// line feed); sent as they are, they would split the line or smuggle in a
// header of the server's choosing. They go as %XX; every other byte as it is.
QByteArray RequestPath(const QString& path)
{
    QByteArray out;
    // Characters outside Latin-1 come out of toLatin1 as '?'. Only bytes 0x00 to 0x20 and 0x7f are
    // escaped.
    for (const char c : path.toLatin1()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            // Worked example: a carriage return is byte 13, number(13, 16) gives "d", padding
            // gives "0d", upper-casing gives "0D", so "%0D" is sent.
            out += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// Each handler connected here checks state itself, so a signal arriving after the request has
// ended does nothing. Quitting the application aborts a pending request, and that also ends the
// wait loop.
THttpClient::THttpClient(QObject* parent) : QObject(parent)
{
    // Single-shot, because ArmLimitTimer restarts it for the exact time left at each step of
    // progress.
    limitTimer.setSingleShot(true);
    limitTimer.setTimerType(Qt::PreciseTimer);
    connect(&limitTimer, &QTimer::timeout, this, &THttpClient::OnTimeout);
    connect(&socket, &TSocket::Connected, this, &THttpClient::OnConnected);
    connect(&socket, &TSocket::DataSent, this, &THttpClient::SendNextChunk);
    connect(&socket, &TSocket::DataAvailable, this, &THttpClient::OnDataAvailable);
    connect(&socket, &TSocket::Closed, this, &THttpClient::OnClosed);
    if (QCoreApplication::instance() != nullptr) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &THttpClient::Abort);
    }
}

void THttpClient::PostAndWait()
{
    if (state != THttpState::Ready) {
        throw EHttpError(QStringLiteral("HTTP component is busy"));
    }
    if (sendStream == nullptr) {
        throw EHttpError(QStringLiteral("HTTP component has nothing to post"));
    }
    // Bumping serial here makes a relocation timer or look-up answer left over from an earlier
    // request ignore itself.
    ++serial;
    state = THttpState::NotConnected;
    method = TMethod::Post;
    response.Start();
    statusCode = 0;
    sendDone = false;
    connectionFailed = false;
    aborted = false;
    postAnswer = THttpPostAnswer();
    pendingError.clear();
    relocations = 0;
    // The first target goes through location and SetTarget, the same way a relocation's target
    // does.
    location = SplitTarget(URL);
    SetTarget(location);
    clock.start();
    limits.Start(0, TimeoutMs, DeadlineMs);
    // StartLookup may end the request at once, for an empty host or a connect that fails
    // immediately. In that case state is Ready again and no loop is entered.
    StartLookup();

    if (state != THttpState::Ready) {
        QEventLoop loop;
        // Lets Finish quit the loop from whichever handler ends the request.
        waitLoop = &loop;
        loop.exec();
        waitLoop = nullptr;
        // The loop also ends when the application quits; the request must
        // not outlive that.
        if (state != THttpState::Ready) {
            Abort();
        }
    }
    // Cleared before the throw so the next request starts without it.
    if (!pendingError.isEmpty()) {
        const QString message = pendingError;
        pendingError.clear();
        throw EHttpError(message);
    }
}

// Unlike Fail, Abort sets no status, so StatusCode and ReasonPhrase keep whatever the answer had
// given. The pending look-up is cancelled so its answer is never acted on.
void THttpClient::Abort()
{
    if (state == THttpState::Ready) {
        return;
    }
    // Aborting is none of the states that OnClosed or the data handlers act on, so the closing
    // socket does not feed the reader.
    state = THttpState::Aborting;
    if (lookupId >= 0) {
        HostLookup().Abort(lookupId);
        lookupId = -1;
    }
    socket.Close();
    aborted = true;
    Finish();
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

// Entered for the first request and for each relocation. Progress here makes the idle limit count
// from the start of this look-up.
void THttpClient::StartLookup()
{
    state = THttpState::DnsLookup;
    Progress();
    if (host.isEmpty()) {
        Fail(cantResolve);
        return;
    }
    THostAddress address;
    if (ParseDottedIPv4(host, address)) {
        state = THttpState::DnsLookupDone;
        StartConnect(address);
        return;
    }
    // Each look-up gets its own serial. The callback carries it, so OnLookupDone drops an answer
    // once Finish, a new request or a new look-up has moved serial on.
    const int lookup = ++serial;
    // lookupId is kept so Abort and Fail can cancel the look-up while it runs.
    lookupId = HostLookup().Start(host, this, [this, lookup](const QList<THostAddress>& addresses) {
        OnLookupDone(lookup, addresses);
    });
}

void THttpClient::OnLookupDone(int lookup, const QList<THostAddress>& addresses)
{
    // An answer to a look-up given up on (time limit, aborting) is of no interest.
    if (lookup != serial || state != THttpState::DnsLookup) {
        return;
    }
    lookupId = -1;
    if (addresses.isEmpty()) {
        Fail(cantResolve);
        return;
    }
    // The socket binds to an IPv4 local address, so an IPv4 answer comes first.
    THostAddress chosen = addresses.first();
    for (const THostAddress& address : addresses) {
        if (address.Family() == THostAddress::TFamily::IPv4) {
            chosen = address;
            break;
        }
    }
    state = THttpState::DnsLookupDone;
    StartConnect(chosen);
}

void THttpClient::StartConnect(const THostAddress& address)
{
    Progress();
    bool portOk = false;
    // A port that does not parse as an unsigned 16-bit number, such as "65536" or "80x", never
    // reaches the socket. It fails with the fixed code 10022 through the same failure text as a
    // socket error.
    const quint16 portNumber = port.toUShort(&portOk);
    THostAddress local(LocalAddr);
    // When LocalAddr gives a null address, any IPv4 local address is used.
    if (local.IsNull()) {
        local = THostAddress::AnyIPv4();
    }
    const int error = portOk ? socket.Connect(local, address, portNumber) : 10022;
    if (error != 0) {
        Fail(QStringLiteral("can't connect: ") + SocketFailure(error));
    }
}

void THttpClient::OnConnected(int error)
{
    // Only a connect started from DnsLookupDone is acted on. After an abort or a failure the state
    // has moved on, and a late result is ignored.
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

// Content-Length counts what remains of sendStream from its current position, e.g. a 500-byte
// stream at position 100 announces 400. For a GET, sendDone is set at once, so the DataSent that
// follows the header sends no body.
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

// Runs on each DataSent: the header's completion triggers the first chunk and each chunk triggers
// the next, each read at most SendBufferSize bytes. An empty read marks the body done. The state
// check stops sending once the answer has ended or the request is over.
void THttpClient::SendNextChunk()
{
    if (sendDone || (state != THttpState::WaitingHeader && state != THttpState::WaitingBody)) {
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
    if (state != THttpState::WaitingHeader && state != THttpState::WaitingBody) {
        return;
    }
    Progress();
    // Each received piece counts as progress before the reader's step is acted on.
    Handle(response.Feed(socket.Receive()));
}

// Shared by received data and by the connection's end; closeError is nonzero only when OnClosed
// passes the socket's error.
void THttpClient::Handle(THttpResponseReader::TStep step, int closeError)
{
    if (response.HasStatusLine()) {
        statusCode = response.StatusCode();
        reasonPhrase = response.ReasonPhrase();
    }
    // The POST's own answer is noted before Relocate switches the method to GET, so the answers of
    // relocations never overwrite it.
    if (method == TMethod::Post && (step == THttpResponseReader::TStep::Relocate
                                    || step == THttpResponseReader::TStep::Complete)) {
        NotePostAnswer(closeError);
    }
    switch (step) {
    case THttpResponseReader::TStep::More:
        state = response.InHeader() ? THttpState::WaitingHeader : THttpState::WaitingBody;
        break;
    case THttpResponseReader::TStep::Relocate:
        // The location is resolved against the current host, port and path before the socket
        // closes.
        SetLocation(response.Location());
        socket.Close();
        ScheduleRelocation();
        break;
    case THttpResponseReader::TStep::Complete:
        Complete();
        break;
    case THttpResponseReader::TStep::Error:
        Raise(response.Error());
        break;
    }
}

// Worked example: a reset after 10 of 100 announced bytes gives "broke off after 10 of the 100
// bytes it announced." followed by a blank and the socket error text.
void THttpClient::NotePostAnswer(int closeError)
{
    postAnswer.ended = true;
    postAnswer.statusCode = response.HasStatusLine() ? response.StatusCode() : 0;
    postAnswer.reasonPhrase = response.ReasonPhrase();
    postAnswer.brokenOff = response.BrokenOff();
    if (!postAnswer.brokenOff.isEmpty()) {
        postAnswer.brokenOff += u'.';
        if (closeError != 0) {
            postAnswer.brokenOff += u' ' + SocketFailure(closeError);
        }
    }
}

void THttpClient::SetLocation(const QString& value)
{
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
        // With neither character in the path, cut is -1, left(0) is empty, and the value stands
        // alone.
        const qsizetype cut = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u':'));
        // Put straight into the path: glued to the address, a value such as
        // "@host/" after a path without '/' would name another server.
        location = TTarget{host, port, base.left(cut + 1) + value};
    }
}

void THttpClient::OnClosed(int error)
{
    // A close goes to the reader only while a request is connected or reading. A nonzero error
    // marks it broken, which makes a body without a length end as cut short.
    if (state == THttpState::WaitingHeader || state == THttpState::WaitingBody || state == THttpState::Connected) {
        Handle(response.Closed(error != 0), error);
    }
}

void THttpClient::ScheduleRelocation()
{
    // NotConnected keeps the other handlers quiet until the relocation starts. The captured serial
    // drops the timer if the request ended or was aborted meanwhile.
    state = THttpState::NotConnected;
    // Started from the event loop, so the socket is out of its own handler
    // before it is opened again.
    QTimer::singleShot(0, this, [this, request = serial] {
        if (request == serial && state == THttpState::NotConnected) {
            Relocate();
        }
    });
}

void THttpClient::Relocate()
{
    // relocations starts at 0 for each request, so the sixth relocation fails.
    if (++relocations > MaxRelocations) {
        Fail(QStringLiteral("Too many relocations"));
        return;
    }
    response.Start();
    statusCode = 0;
    sendDone = false;
    // Relocations are followed as GET with a fresh reader; postAnswer keeps the POST's answer.
    method = TMethod::Get;
    SetTarget(location);
    StartLookup();
}

void THttpClient::Complete()
{
    socket.Close();
    Finish();
}

// Ends the request as a failed connection: status 404 with the reason as its phrase, read from the
// same fields as a server's answer.
void THttpClient::Fail(const QString& reason)
{
    socket.Close();
    if (lookupId >= 0) {
        HostLookup().Abort(lookupId);
        lookupId = -1;
    }
    statusCode = 404;
    reasonPhrase = reason;
    connectionFailed = true;
    Finish();
}

void THttpClient::Raise(const QString& message)
{
    // Thrown from PostAndWait once the event handler is left.
    if (pendingError.isEmpty()) {
        pendingError = message;
    }
    Complete();
}

// Every ending passes here. Stopping the timer and bumping serial make any timeout, look-up answer
// or relocation still queued for this request see that it is over.
void THttpClient::Finish()
{
    limitTimer.stop();
    ++serial;
    state = THttpState::Ready;
    if (waitLoop != nullptr) {
        waitLoop->quit();
    }
}

void THttpClient::Progress()
{
    // Reports the elapsed time to the limits, then re-arms the timer for the end they now give.
    limits.Progress(clock.elapsed());
    ArmLimitTimer();
}

void THttpClient::ArmLimitTimer()
{
    // A limit already passed arms the timer with 0, so OnTimeout runs on the next pass of the
    // event loop.
    limitTimer.start(static_cast<int>(std::max<qint64>(0, limits.EndsAt() - clock.elapsed())));
}

void THttpClient::OnTimeout()
{
    if (state == THttpState::Ready) {
        return;
    }
    // A timer may fire a little early; the limit is what counts.
    if (clock.elapsed() < limits.EndsAt()) {
        ArmLimitTimer();
        return;
    }
    // Past the limit, the request fails with the fixed code 10060 in the usual socket failure
    // text.
    Fail(SocketFailure(10060));
}
